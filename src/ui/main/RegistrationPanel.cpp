#include "ui/main/RegistrationPanel.h"

#include "core/ShamsiDate.h"
#include "core/Twips.h"
#include "data/Binding.h"
#include "data/RecordView.h"
#include "services/Registration.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/common/NumberKeyFilter.h"
#include "ui/main/PanelKit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

using namespace Qt::StringLiterals;
using namespace Frm1Ui;

RegistrationPanel::RegistrationPanel(RecordView* ide, RecordView* answers, RecordView* subjects, QWidget* parent)
    : QGroupBox(parent)
    , Adodc2(ide)
    , Adodc3(answers)
    , Adodc5(subjects)
{
    setUpPanel(this, "Frame10", TwRect(900, 780, 7305, 2895));
    QWidget* p = this;
    // Two columns of five rows; in each row the label stands right of its box.
    auto rightBox = [](int row) { return TwRect(3780, 300 + row * 420, 1860, 390); };
    auto rightLabel = [](int row) { return TwRect(5700, 300 + row * 420, 1485, 390); };
    auto leftBox = [](int row) { return TwRect(180, 300 + row * 420, 1860, 390); };
    auto leftLabel = [](int row) { return TwRect(2100, 300 + row * 420, 1560, 390); };

    Text11 = lineEdit(p, "Text11", rightBox(0));
    nameLabel(p, QStringLiteral("SkinLbl"), u":كد آزمودني"_s, rightLabel(0), Text11);
    Text6 = lineEdit(p, "Text6", rightBox(1));
    nameLabel(p, QStringLiteral("SkinLabel3"), u" :نام"_s, rightLabel(1), Text6);
    Text4 = lineEdit(p, "Text4", rightBox(2));
    nameLabel(p, QStringLiteral("SkinLabel21_0"), u" :نام خانوادگي"_s, rightLabel(2), Text4);
    Combo2 = list(p, "Combo2", { u"مرد"_s, u"زن"_s }, rightBox(3), u"جنسيت را انتخاب كنيد"_s);
    nameLabel(p, QStringLiteral("SkinLabel21_2"), u" :جنس"_s, rightLabel(3), Combo2);
    Text5 = lineEdit(p, "Text5", rightBox(4));
    Text5->setMaxLength(2);
    NumberKeyFilter::install(Text5);
    nameLabel(p, QStringLiteral("SkinLabel21_3"), u" :سن"_s, rightLabel(4), Text5);

    Combo1 = list(
        p, "Combo1", { u"مجرد"_s, u"متأهل"_s, u"مطلقه"_s, u"بيوه"_s }, leftBox(0), u"وضعيت تأهل خود را مشخص کنيد"_s);
    nameLabel(p, QStringLiteral("SkinLabel21_4"), u" :تاهل"_s, leftLabel(0), Combo1);
    Text7 = lineEdit(p, "Text7", leftBox(1));
    nameLabel(p, QStringLiteral("SkinLabel21_5"), u" :تحصيلات"_s, leftLabel(1), Text7);
    Text8 = lineEdit(p, "Text8", leftBox(2));
    Text8->setLayoutDirection(Qt::LeftToRight);
    nameLabel(p, QStringLiteral("SkinLabel21_6"), u":تاريخ"_s, leftLabel(2), Text8);
    Text9 = lineEdit(p, "Text9", leftBox(3));
    Text9->setReadOnly(true);
    Text9->setLayoutDirection(Qt::LeftToRight);
    nameLabel(p, QStringLiteral("SkinLabel21_7"), u" :ساعت"_s, leftLabel(3), Text9);
    Combo3 = list(p, "Combo3", { "A", "B", "C", "D", "E", "F", "G" }, leftBox(4),
        u"گروه براي دسته بندي آزمودني هاست و در نتيجه آزمون تاثيري ندارد"_s);
    nameLabel(p, QStringLiteral("SkinLabel21_1"), u" :گروه"_s, leftLabel(4), Combo3);

    Command8 = button(p, "Command8", u"ذخيره"_s, TwRect(4080, 2430, 1500, 420));
    Command10 = button(p, "Command10", u"انصراف"_s, TwRect(1740, 2430, 1500, 420));

    Text15 = Controls::hiddenBox(p, u"Text15"_s);
    Text16 = Controls::hiddenBox(p, u"Text16"_s);
    Text17 = Controls::hiddenBox(p, u"Text17"_s);
    Text25 = Controls::hiddenBox(p, u"Text25"_s);

    // The lists are not bound: each choice is copied into its hidden bound box.
    const std::pair<QComboBox*, QLineEdit*> copies[] = { { Combo1, Text15 }, { Combo2, Text16 }, { Combo3, Text17 } };
    for (const auto& [combo, box] : copies) {
        QLineEdit* target = box;
        QComboBox* source = combo;
        connect(source, &QComboBox::currentTextChanged, target, &QLineEdit::setText);
        connect(source, &QComboBox::activated, target, [source, target] { target->setText(source->currentText()); });
    }
    connect(Command8, &QPushButton::clicked, this, &RegistrationPanel::save);
    connect(Command10, &QPushButton::clicked, this, &RegistrationPanel::cancel);
    // The right-hand column top to bottom, then the left-hand one, then the buttons.
    Controls::setTabOrder(
        { Text11, Text6, Text4, Combo2, Text5, Combo1, Text7, Text8, Text9, Combo3, Command8, Command10 });
}

void RegistrationPanel::open()
{
    setGeometry(TwRect(900, 780, 7305, 2895));
    show();
    raise();
    // The row must be added before the boxes are filled, since they are bound to this view and the
    // values below are meant for the new row.
    Adodc2->AddNew();
    // The date and time of opening the panel are what the save stores.
    Text9->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    Text8->setText(ShamsiDate(QDate::currentDate(), 0));
    // The code is proposed by the program, so typing starts at the first name.
    Text6->setFocus();
    ProposeNextCode();
}

void RegistrationPanel::ProposeNextCode()
{
    // Over the subject rows as they stand now; a code left in any subject table is skipped.
    Adodc5->Refresh();
    // Only a proposal: Text11 stays editable, and save checks the code again.
    Text11->setText(Registration::ProposeNextCode());
}

void RegistrationPanel::save()
{
    // A list that still shows an earlier choice emits no signal, so the three hidden boxes are
    // filled once more before they are checked and stored.
    Text15->setText(Combo1->currentText());
    Text16->setText(Combo2->currentText());
    Text17->setText(Combo3->currentText());
    // The trimmed code goes back into the bound box, so that the row and the checks below use the
    // same text: " 12 " becomes "12" in both.
    const QString code = Text11->text().trimmed();
    if (Text11->text() != code)
        Text11->setText(code);

    // Filled by position, with texts throughout: code, first name, family name, sex, age, marital
    // status, group, education. Two values swapped by mistake would still compile.
    const Registration::Details d { code, Text6->text(), Text4->text(), Text16->text(), Text5->text(), Text15->text(),
        Text17->text(), Text7->text() };
    // One problem is reported per attempt, and the focus goes to its field; the next one shows up
    // at the next save. For sex, marital status and group the focus goes to the visible list, not
    // to the hidden box that was checked.
    if (const auto problem = Registration::firstProblem(d)) {
        AutoCloseMessage(window(), problem->notice);
        using F = Registration::Field;
        // The pointer is used after the switch without a test, so a new Registration::Field value
        // needs a case of its own here.
        QWidget* focus = nullptr;
        switch (problem->field) {
        case F::Code:
            focus = Text11;
            break;
        case F::FirstName:
            focus = Text6;
            break;
        case F::FamilyName:
            focus = Text4;
            break;
        case F::Sex:
            focus = Combo2;
            break;
        case F::Age:
            focus = Text5;
            break;
        case F::Marital:
            focus = Combo1;
            break;
        case F::Group:
            focus = Combo3;
            break;
        case F::Education:
            focus = Text7;
            break;
        }
        focus->setFocus();
        return;
    }

    QString error;
    // Three outcomes: no value means the lookup itself failed and error says why, true means the
    // code is in use, false means it is free. The empty case is handled first so that a failed
    // lookup is not read as a free code.
    const std::optional<bool> taken = Registration::CodeTaken(code, &error);
    if (!taken) {
        Notices::failure(window(), Notices::registrationNotSaved(), error);
        return;
    }
    if (*taken) {
        AutoCloseMessage(window(), Registration::TakenCodeNotice());
        // The typed code and the other entries stay in the boxes; no new code is proposed here.
        Adodc5->Refresh();
        return;
    }

    // Adodc2 is not refreshed on failure, unlike after a success, because the boxes are still
    // bound to its unsaved row.
    if (!Registration::Commit(Adodc2, Adodc3, code, &error)) {
        // Nothing was written; the panel stays open with what was typed.
        Adodc5->Refresh();
        Notices::failure(window(), Notices::registrationNotSaved(), error);
        return;
    }
    // The views are read again before finished is emitted, so whoever handles the signal finds the
    // saved rows in them.
    Adodc2->Refresh();
    Adodc3->Refresh();
    Adodc5->Refresh();
    emit finished();
    AutoCloseMessage(window(), Registration::SavedNotice());
}

// Nothing is committed and no question is asked: reading Adodc2 again lets go of the row that open
// added.
void RegistrationPanel::cancel()
{
    Adodc2->Refresh();
    Adodc5->Refresh();
    emit finished();
}

// The lists are represented by their hidden boxes: Text16 for Combo2, Text15 for Combo1 and Text17
// for Combo3. A field added to the panel needs its binding here as well as its place in the checks
// of save.
void RegistrationPanel::bind()
{
    Binding::bind(Text11, Adodc2, Tables::Code);
    Binding::bind(Text6, Adodc2, Tables::IDE::FName);
    Binding::bind(Text4, Adodc2, Tables::IDE::LName);
    Binding::bind(Text16, Adodc2, Tables::IDE::Jens);
    Binding::bind(Text5, Adodc2, Tables::IDE::Sen);
    Binding::bind(Text15, Adodc2, Tables::IDE::Taahol);
    Binding::bind(Text7, Adodc2, Tables::IDE::Tahsil);
    Binding::bind(Text8, Adodc2, Tables::IDE::Date);
    Binding::bind(Text9, Adodc2, Tables::IDE::Time);
    Binding::bind(Text17, Adodc2, Tables::IDE::Group);
    Binding::bind(Text25, Adodc5, Tables::Code);
}
