/*
 * Shows a frameless credits window, animated by three timers over a painted background. Timer10
 * moves four labels upward and gives each one that reaches the top the next credit line, Timer1
 * recolours two of them, and Timer3 closes up the spaced sentence in Text1 one character at a
 * time. The state between ticks is in m_top, m_counter, m_search and m_replacement, which the
 * constructor fills before the event loop can deliver a tick.
 */
#include "ui/main/About.h"

#include "core/Settings.h"
#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/WindowPlacement.h"

#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// These sizes and the label positions in m_top are in twips; Tw() converts them when a widget is
// placed.
constexpr int WindowWidth = 8430;
constexpr int WindowHeight = 7200;
constexpr int LabelMargin = 600;

// Kept from tick to tick and from one opening of the window to the next.
int g_colourStep = 0;
}

QString About::CreditSentence() { return u"نرم افزار پرسشنامه Ashvel"_s; }

// "ab cd" becomes "a  b  .c  d  ". sentenceTick() relies on this form: it takes the blanks out
// first and then turns the dots into blanks.
QString About::SpacedCreditSentence()
{
    // A run of blanks after each letter, a dot where the words part.
    QString out;
    const QStringList words = CreditSentence().split(u' ', Qt::SkipEmptyParts);
    for (int w = 0; w < words.size(); ++w) {
        if (w)
            out += u'.';
        for (QChar c : words[w])
            out += c + QStringLiteral("  ");
    }
    return out;
}

About::About(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("About"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Tw(WindowWidth), Tw(WindowHeight));

    Command1 = new QPushButton(u"خروج"_s, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwRect(360, 360, 1215, 495));
    Command1->setFont(Fonts::nazanin(12));
    Command1->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(255, 128, 128); color: black; "
                                           "border: 1px solid rgb(128, 0, 0); border-radius: 5px; }"));
    // Otherwise the dialog would let Enter press this button.
    Command1->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &QDialog::reject);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(TwRect(2040, 6600, 4095, 285));
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setFrame(false);
    Text1->setFocusPolicy(Qt::NoFocus);
    Text1->setStyleSheet(QStringLiteral("QLineEdit { background-color: rgb(200, 200, 200); color: rgb(0, 0, 192); }"));

    const QFont arial = Fonts::arial(15.75);
    const int tops[4] = { 1920, 2640, 3240, 3840 };
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        l->setFont(arial);
        // In a right-to-left window AlignRight alone would be mirrored to the left; AlignAbsolute
        // keeps it on the right.
        l->setAlignment(Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute);
        l->setAttribute(Qt::WA_TranslucentBackground);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(p);
        Label[i] = l;
        m_top[i] = tops[i];
        placeLabel(i);
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(700);
    connect(Timer1, &QTimer::timeout, this, &About::colourTick);
    Timer10 = new QTimer(this);
    Timer10->setObjectName(QStringLiteral("Timer10"));
    Timer10->setInterval(55);
    connect(Timer10, &QTimer::timeout, this, &About::scrollTick);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(1);
    connect(Timer3, &QTimer::timeout, this, &About::sentenceTick);

    // The load.
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(1200)));
    // Starting before the text is set does no harm, as timeouts arrive through the event loop,
    // after the constructor has run.
    Timer3->start();
    Text1->setText(SpacedCreditSentence());
    m_search = QStringLiteral(" ");
    m_replacement = QString();
    CreditLines = {
        u"نام نرم افزار:"_s,
        u" نرم افزار پرسشنامه Ashvel"_s,
        u"برنامه نويس: گروه نرم افزاري Ashvel"_s,
        u"تلفن: (شماره تماس)"_s,
        u"پست الکترونيک: info@example.org"_s,
        u"وب سايت: "_s + QString::fromLatin1(Settings::WebHost),
        u"فروشگاه: "_s + QString::fromLatin1(Settings::ShopHost),
        QString(),
        QString(),
        QString(),
        QString(),
    };
    for (int i = 0; i < 4; ++i)
        Label[i]->setText(CreditLines[i]);
    m_counter = 4;
    Timer1->start();
    Timer10->start();
}

void About::placeLabel(int i)
{
    // Right-aligned along the window's width, so no line runs out of it.
    Label[i]->setGeometry(Tw(LabelMargin), Tw(m_top[i]), Tw(WindowWidth - 2 * LabelMargin), Tw(450));
}

void About::scrollTick()
{
    for (int i = 0; i < 4; ++i) {
        // A label at the upper limit goes back to 7200 - 1500 = 5700 with the next line. The first
        // one starts at 1920 and loses 15 a tick, so after 62 ticks it stands at 990 and the tick
        // after that sends it back.
        if (m_top[i] <= 1000) {
            m_top[i] = WindowHeight - 1500;
            ++m_counter;
            Label[i]->setText(CreditLines.value(m_counter - 1));
            break;
        }
    }
    if (m_counter == 9)
        m_counter = 0;
    for (int i = 0; i < 4; ++i) {
        m_top[i] -= 15;
        placeLabel(i);
    }
}

void About::colourTick()
{
    static const QRgb palette16[16] = { 0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
        0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF };
    // Checked before use, so the index stays inside the table. In steps of 2 it takes entries 0, 2
    // and so on to 14, then starts again at 0.
    if (g_colourStep > 15)
        g_colourStep = 0;
    QPalette p1 = Label[0]->palette();
    p1.setColor(QPalette::WindowText, QColor(palette16[g_colourStep]));
    Label[0]->setPalette(p1);
    g_colourStep += 2;
    auto* rng = QRandomGenerator::global();
    const QColor random(
        qRound(rng->generateDouble() * 255), qRound(rng->generateDouble() * 255), qRound(rng->generateDouble() * 255));
    QPalette p3 = Label[2]->palette();
    p3.setColor(QPalette::WindowText, random);
    Label[2]->setPalette(p3);
}

void About::sentenceTick()
{
    // An empty search text would be found at position 0 on every tick, and equal texts would
    // replace without end.
    if (m_search.isEmpty() || m_search == m_replacement)
        return;
    QString text = Text1->text();
    // One replacement a tick makes the change visible. "a  b  .c  d  " loses its eight blanks in
    // eight ticks and becomes "ab.cd"; the next tick finds none and switches to dots, and the one
    // after gives "ab cd". Since the search is then for dots, the restored blank stays.
    const int at = text.indexOf(m_search);
    if (at >= 0) {
        text.replace(at, m_search.size(), m_replacement);
        Text1->setText(text);
    } else {
        m_search = QStringLiteral(".");
        m_replacement = QStringLiteral(" ");
    }
}

void About::paintEvent(QPaintEvent*)
{
    // The background picture.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(20, 40, 90));
    g.setColorAt(1, QColor(60, 110, 170));
    p.fillRect(rect(), g);
    p.setPen(QPen(QColor(200, 220, 255), 2));
    // The pen is 2 pixels wide and centred on the line, so the rectangle is drawn in a little to
    // keep the whole border inside the window.
    p.drawRect(rect().adjusted(1, 1, -2, -2));
    p.setFont(Fonts::arial(28));
    // An alpha of 60 out of 255 leaves the name faint; the labels are child widgets and are drawn
    // over it.
    p.setPen(QColor(255, 255, 255, 60));
    p.drawText(QRect(0, Tw(300), width(), Tw(900)), Qt::AlignCenter, QStringLiteral("Ashvel"));
}
