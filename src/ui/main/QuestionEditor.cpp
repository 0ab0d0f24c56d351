#include "ui/main/QuestionEditor.h"

#include "core/NumberText.h"
#include "core/Twips.h"
#include "data/Binding.h"
#include "data/RecordView.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/common/NumberKeyFilter.h"
#include "ui/main/PanelKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextOption>

using namespace Qt::StringLiterals;
using namespace Frm1Ui;

QuestionEditor::QuestionEditor(RecordView* items, QWidget* parent)
    : QGroupBox(parent)
    , Adodc6(items)
{
    setUpPanel(this, "Frame1", TwRect(1080, 720, 7155, 3180));
    QWidget* p = this;
    Text21 = lineEdit(p, "Text21", TwRect(4200, 300, 1080, 450));
    Text21->setFont(Fonts::arial(14.25));
    Text21->setAlignment(Qt::AlignCenter);
    Text21->setFrame(false);
    NumberKeyFilter::install(Text21);
    nameLabel(p, QStringLiteral("SkinLabel7"), u": شماره سوال  "_s, TwRect(5400, 300, 1560, 450), Text21);
    Command19 = button(p, "Command19", u"<<<قبلي"_s, TwRect(2700, 300, 1300, 450));
    Command18 = button(p, "Command18", u"بعدي >>>"_s, TwRect(1200, 300, 1300, 450));

    Text22 = Controls::multiLineBox(p, QStringLiteral("Text22"));
    Text22->setAccessibleName(u"متن سوال"_s);
    Text22->setGeometry(TwRect(240, 900, 6675, 1500));
    Text22->setLayoutDirection(Qt::RightToLeft);
    // Right-aligned whatever the first letter of the text, a digit or a Latin name too.
    QTextOption option = Text22->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    Text22->document()->setDefaultTextOption(option);
    Text22->setFont(Fonts::nazanin(15.75));
    Text22->setFrameShape(QFrame::NoFrame);
    Text22->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Command16 = button(p, "Command16", u"ذخيره "_s, TwRect(3700, 2520, 1500, 450));
    Command15 = button(p, "Command15", u"انصراف"_s, TwRect(1900, 2520, 1500, 450));

    // The number, its two steps, the text, then the buttons, each row right to left.
    Controls::setTabOrder({ Text21, Command19, Command18, Text22, Command16, Command15 });

    connect(Text21, &QLineEdit::textChanged, this, &QuestionEditor::itemNumberChanged);
    connect(Command18, &QPushButton::clicked, this, [this] { stepItem(1); });
    connect(Command19, &QPushButton::clicked, this, [this] { stepItem(-1); });
    connect(Command16, &QPushButton::clicked, this, &QuestionEditor::saveItem);
    connect(Command15, &QPushButton::clicked, this, &QuestionEditor::cancelItem);
}

void QuestionEditor::bind() { Binding::bind(Text22, Adodc6, Tables::QU::QUs); }

void QuestionEditor::open()
{
    show();
    raise();
    Text21->setText(QStringLiteral("1"));
}

// A correction sets the box again and thereby re-enters this method; the nested call does the
// filtering and the outer one just returns.
void QuestionEditor::itemNumberChanged()
{
    // The bounds are compared as texts, character by character, as the item
    // numbers have always been checked.
    const QString t = Text21->text();
    if (t.isEmpty()) {
        Text21->setText(QStringLiteral("1"));
        return;
    }
    // As texts, 9 is below 90 because it is its beginning, while 91 is above it and becomes 90.
    if (t > QStringLiteral("90")) {
        Text21->setText(QStringLiteral("90"));
        return;
    }
    if (t < QStringLiteral("1")) {
        Text21->setText(QStringLiteral("1"));
        return;
    }
    if (t != m_item && !settleUnsavedText()) {
        // Its save failed: the item with the unsaved text stays shown.
        const QSignalBlocker quiet(Text21);
        // With the signal blocked, putting the old number back does not re-enter this method, so
        // the view is not filtered again over the unsaved text.
        Text21->setText(m_item);
        return;
    }
    // Updated only after the old item is settled, because the question in settleUnsavedText names
    // the item by m_item.
    m_item = t;
    Adodc6->Filter(Tables::QU::ID, t);
}

bool QuestionEditor::settleUnsavedText()
{
    if (!Adodc6->hasCurrent() || !Adodc6->hasChangedValues())
        return true;
    const QString question = u"متن سوال %1 تغيير کرده و ذخيره نشده است. ذخيره شود؟"_s.arg(m_item);
    if (!Notices::confirm(window(), question)) {
        Adodc6->CancelUpdate();
        return true;
    }
    if (Adodc6->CommitRecord())
        return true;
    Notices::failure(window(), Notices::itemTextNotSaved(), Adodc6->lastError());
    return false;
}

void QuestionEditor::stepItem(int delta)
{
    // The result passes the same checks as a typed number: one step back from 1 gives 0, which
    // becomes 1, and one step on from 90 gives 91, which becomes 90.
    const qint64 value = qint64(NumberFromText(Text21->text()));
    Text21->setText(QString::number(value + delta));
}

void QuestionEditor::saveItem()
{
    if (!Adodc6->hasCurrent()) {
        // No item has this number: there is nothing to store the text in.
        AutoCloseMessage(window(), Notices::noItemWithThisNumber());
        return;
    }
    // The editor stays open after a failure and after a success alike; only cancelItem hides it.
    if (!Adodc6->CommitRecord()) {
        Notices::failure(window(), Notices::itemTextNotSaved(), Adodc6->lastError());
        return;
    }
    AutoCloseMessage(window(), savedChangesNotice());
}

void QuestionEditor::cancelItem()
{
    // Drops only the edits not yet committed; items saved earlier keep their new texts.
    Adodc6->CancelUpdate();
    hide();
}
