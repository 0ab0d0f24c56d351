#include "ui/main/exitpro.h"

#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The two picture buttons: a sign and a word, plain or highlighted.
QPixmap buttonPicture(bool confirm, bool highlighted, const QSize& size)
{
    // A new pixmap holds undefined pixels, so it is cleared first; the corners outside the rounded
    // frame stay transparent.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = confirm ? QColor(0, 128, 0) : QColor(176, 0, 0);
    const QRectF frame = QRectF(pm.rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(base, highlighted ? 2.5 : 1.2));
    p.setBrush(highlighted ? QColor(255, 255, 210) : QColor(240, 250, 250));
    p.drawRoundedRect(frame, 6, 6);
    // The sign on the right, the word to its left.
    const qreal d = frame.height() - 10;
    // The sign is a square of side d, 6 in from the frame's right edge. For a picture of 96 by 35
    // the frame runs from 1 to 95 across and is 33 high, so d is 23 and the sign starts at 66; the
    // word then gets 5 to 62.
    const QRectF sign(frame.right() - d - 6, frame.top() + 5, d, d);
    p.setPen(QPen(base, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (confirm) {
        QPainterPath tick;
        tick.moveTo(sign.left() + d * 0.15, sign.top() + d * 0.55);
        tick.lineTo(sign.left() + d * 0.42, sign.top() + d * 0.82);
        tick.lineTo(sign.left() + d * 0.88, sign.top() + d * 0.18);
        p.drawPath(tick);
    } else {
        // Cancel is a circle with a diagonal stroke covering the middle half of the square, from a
        // quarter to three quarters of its side.
        p.drawEllipse(sign.adjusted(2, 2, -2, -2));
        p.drawLine(QPointF(sign.left() + d * 0.25, sign.top() + d * 0.25),
            QPointF(sign.right() - d * 0.25, sign.bottom() - d * 0.25));
    }
    p.setFont(Fonts::nazanin(12));
    p.setPen(base);
    const QRectF word(frame.left() + 4, frame.top(), sign.left() - frame.left() - 8, frame.height());
    p.drawText(word, Qt::AlignCenter, confirm ? u"تأييد"_s : u"انصراف"_s);
    return pm;
}

QLabel* picture(QWidget* parent, const char* name, bool confirm, bool highlighted, const QRect& r)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(r);
    l->setPixmap(buttonPicture(confirm, highlighted, r.size()));
    l->setCursor(Qt::PointingHandCursor);
    l->setMouseTracking(true);
    // A button for the keyboard and for screen readers too: Tab reaches it, Enter or
    // Space presses it, and it is named by its word.
    l->setFocusPolicy(Qt::TabFocus);
    l->setAccessibleName(confirm ? u"تأييد"_s : u"انصراف"_s);
    return l;
}
}

exitpro::exitpro(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool)
{
    setObjectName(QStringLiteral("exitpro"));
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Tw(4245), Tw(3165));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 192, 192));
    setPalette(pal);
    setMouseTracking(true);
    setWindowTitle(u"تهيه نسخه پشتيبان"_s);

    Label1 = new QLabel(u"آيا براي خروج از برنامه اطمينان داريد"_s, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(TwRect(360, 480, 3552, 1032));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setFont(Fonts::sansSerif(13.5));

    Check1 = new QCheckBox(u"تهيه نسخه پشتيبان"_s, this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(TwRect(840, 1440, 2475, 375));
    Check1->setFont(Fonts::nazanin(12));
    Check1->setAutoFillBackground(true);
    QPalette cp = Check1->palette();
    cp.setColor(QPalette::Window, QColor(192, 255, 255));
    cp.setColor(QPalette::Button, QColor(192, 255, 255));
    cp.setColor(QPalette::WindowText, QColor(128, 64, 64));
    Check1->setPalette(cp);
    Check1->setChecked(false);

    k1 = picture(this, "k1", true, false, TwRect(2460, 2220, 1440, 525));
    k2 = picture(this, "k2", true, true, TwRect(2460, 2220, 1440, 525));
    C1 = picture(this, "C1", false, false, TwRect(360, 2220, 1440, 525));
    C2 = picture(this, "C2", false, true, TwRect(360, 2220, 1440, 525));
    for (QLabel* l : { k1, k2, C1, C2 })
        l->installEventFilter(this);
    Controls::setTabOrder({ Check1, k1, k2, C1, C2 });

    // The cancel button of the window, out of sight: Esc presses it, and it confirms.
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(TwRect(9675, 0, 300, 300));
    Command1->setFocusPolicy(Qt::NoFocus); // Tab never lands on what cannot be seen
    Command1->setAccessibleName(u"تأييد"_s);
    connect(Command1, &QPushButton::clicked, this, &exitpro::confirm);

    // The backup offer blinks: the two timers hand over, the third copies the title.
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    tmCaptionAnimate = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer3->setObjectName(QStringLiteral("Timer3"));
    tmCaptionAnimate->setObjectName(QStringLiteral("tmCaptionAnimate"));
    for (QTimer* t : { Timer2, Timer3, tmCaptionAnimate })
        t->setInterval(500);
    connect(Timer2, &QTimer::timeout, this, [this] {
        setWindowTitle(u" تهيه نسخه پشتيبان"_s);
        Timer3->start();
        Timer2->stop();
    });
    connect(Timer3, &QTimer::timeout, this, [this] {
        setWindowTitle(u"پشتيبان گيري"_s);
        Timer2->start();
        Timer3->stop();
    });
    connect(tmCaptionAnimate, &QTimer::timeout, this, [this] { Check1->setText(windowTitle()); });
    Timer2->start();
    tmCaptionAnimate->start();

    // The load.
    WindowPlacement::place(this, QPoint(Tw(5000), Tw(1500)));
    showPlain();
}

void exitpro::showPlain()
{
    light(C1, C2, false);
    light(k1, k2, false);
}

void exitpro::light(QLabel* plain, QLabel* lit, bool highlighted)
{
    const bool focused = plain->hasFocus() || lit->hasFocus();
    QLabel* shown = highlighted || focused ? lit : plain;
    QLabel* hidden = shown == lit ? plain : lit;
    shown->show();
    if (focused)
        shown->setFocus(Qt::OtherFocusReason);
    hidden->hide();
}

void exitpro::confirm()
{
    // Set before the signals, as their receivers may close this window at once; closeEvent then
    // treats the question as settled.
    m_answered = true;
    if (!Check1->isChecked()) {
        emit endRequested();
        return;
    }
    // Stays loaded, hidden, until the program ends from the backup window.
    hide();
    emit backupRequested();
}

void exitpro::cancel()
{
    // Set first, because close() below runs closeEvent, which would otherwise emit
    // mainWindowRequested a second time. The request goes out while this window is still open.
    m_answered = true;
    emit mainWindowRequested();
    close();
}

void exitpro::closeEvent(QCloseEvent* event)
{
    // Reached unanswered only when the close came from elsewhere than confirm() or cancel().
    if (!m_answered) {
        m_answered = true;
        emit mainWindowRequested();
    }
    QWidget::closeEvent(event);
}

void exitpro::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Command1->click();
        return;
    }
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (press && (k1->hasFocus() || k2->hasFocus())) {
        confirm();
        return;
    }
    if (press && (C1->hasFocus() || C2->hasFocus())) {
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void exitpro::mouseMoveEvent(QMouseEvent* event)
{
    // childAt skips hidden children, so over a picture it finds the visible one of the pair and
    // the highlight stays.
    if (!childAt(event->position().toPoint()))
        showPlain();
    QWidget::mouseMoveEvent(event);
}

bool exitpro::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::FocusIn) {
        if (watched == C1)
            light(C1, C2, true);
        else if (watched == k1)
            light(k1, k2, true);
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == C2)
            light(C1, C2, false);
        else if (watched == k2)
            light(k1, k2, false);
    } else if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A press on the plain picture is a press before its highlight came up.
        if (watched == k2 || watched == k1) {
            confirm();
            return true;
        }
        if (watched == C2 || watched == C1) {
            cancel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
