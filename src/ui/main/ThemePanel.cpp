#include "ui/main/ThemePanel.h"

#include "core/NumberText.h"
#include "core/ProgramFolder.h"
#include "core/Twips.h"
#include "ui/common/Controls.h"
#include "ui/common/Notices.h"
#include "ui/common/NumberKeyFilter.h"
#include "ui/common/Skin.h"
#include "ui/main/PanelKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace Frm1Ui;

ThemePanel::ThemePanel(QWidget* parent)
    : QGroupBox(parent)
{
    setUpPanel(this, "Frame6", TwRect(3015, 1080, 3690, 2415));
    QWidget* p = this;
    QLabel* caption = skinLabel(p, QStringLiteral("SkinLabel6"), u"شماره تم انتخاب شده"_s, TwRect(240, 300, 3210, 450));
    Txtthema = lineEdit(p, "Txtthema", TwRect(1245, 900, 1200, 480));
    caption->setBuddy(Txtthema);
    Txtthema->setFont(Fonts::arial(12));
    Txtthema->setAlignment(Qt::AlignCenter);
    Txtthema->setLayoutDirection(Qt::RightToLeft);
    NumberKeyFilter::install(Txtthema);
    Comdtback = button(p, "Comdtback", u"قبلي"_s, TwRect(2565, 900, 900, 480));
    Comdtnext = button(p, "Comdtnext", u"بعدي"_s, TwRect(225, 900, 900, 480));
    Command46 = button(p, "Command46", u"خروج"_s, TwRect(1245, 1620, 1200, 480));
    // "قبلي" stands right of the number, "بعدي" left of it.
    Controls::setTabOrder({ Comdtback, Txtthema, Comdtnext, Command46 });
    connect(Txtthema, &QLineEdit::textChanged, this, &ThemePanel::themeChanged);
    connect(Comdtback, &QPushButton::clicked, this, [this] { stepTheme(-1); });
    connect(Comdtnext, &QPushButton::clicked, this, [this] { stepTheme(1); });
    connect(Command46, &QPushButton::clicked, this, &QWidget::hide);
}

void ThemePanel::open(const QString& skinNumber)
{
    setGeometry(TwRect(3015, 1080, 3690, 2415));
    show();
    raise();
    Txtthema->setText(skinNumber);
}

void ThemePanel::themeChanged()
{
    const double value = NumberFromText(Txtthema->text());
    // Setting the box runs this again, which applies and stores the clamped number.
    if (value < 1) {
        Txtthema->setText(QStringLiteral("1"));
        return;
    }
    if (value > 48) {
        Txtthema->setText(QStringLiteral("48"));
        return;
    }
    // int() drops a fraction, so 7.9 counts as 7. A parse result of 0 means no usable number, and
    // nothing is applied or saved.
    const int number = Skin::parseSkinNumber(QString::number(int(value)));
    if (number == 0)
        return;
    // The plain number: "07" is skin 7, stored as "7".
    m_number = QString::number(number);
    emit skinNumberChanged(m_number);
    Skin::applySkin(window(), number);
    if (!Skin::saveSkinNumber(number))
        Notices::failure(
            window(), Notices::skinNumberNotSaved(), ProgramFolder::filePath(QStringLiteral("skin/skin.txt")));
    // For "07" this writes "7", which runs the method once more; that run finds the text equal to
    // m_number and the chain ends.
    if (Txtthema->text() != m_number)
        Txtthema->setText(m_number);
}

void ThemePanel::stepTheme(int delta)
{
    // The range is left to themeChanged: a step up from 48 writes 49, which comes back as 48. The
    // 64-bit sum keeps the step from overflowing an int.
    const int value = int(NumberFromText(Txtthema->text()));
    Txtthema->setText(QString::number(qint64(value) + delta));
}
