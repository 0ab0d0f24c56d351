#include "ui/registry/FrmCode.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/Twips.h"
#include "core/Version.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/common/Skin.h"
#include "ui/registry/SubjectListModel.h"
#include "ui/registry/SubjectListPrint.h"

using namespace Qt::StringLiterals;

namespace {
// An editable combo box that searches with its whole text and never completes it:
// a completed text would run a search the user did not type.
QComboBox* searchBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setCompleter(nullptr);
    // Without this, text that was typed and confirmed could be added to the list as a new entry.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The width follows a minimum length and not the contents, so a long list of names need not be
    // measured.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setFont(Fonts::arial(12));
    box->setStyleSheet(u"QComboBox { background-color: #C0C0FF; }"_s); // &H00FFC0C0& (BGR)
    box->setGeometry(geometry);
    if (auto* list = qobject_cast<QListView*>(box->view()))
        list->setUniformItemSizes(true); // a list of every subject is not measured row by row
    return box;
}

// Each cell runs as its text's first letter does, so a code such as 12'3 is not
// shown as 3'12 in the right-to-left grid; cells stay right-aligned.
class CellDirection : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // isRightToLeft looks at the first letter with a direction. A text with digits and signs
        // alone has none and therefore runs left to right.
        option->direction = option->text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        // AlignAbsolute is needed because Qt otherwise mirrors AlignRight to the left in a
        // right-to-left layout.
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute;
    }
};
}

FrmCode::FrmCode(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
{
    setObjectName(u"FrmCode"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"کد آزمودني"_s);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Tw(10455), Tw(7710));
    const QFont font = Fonts::nazanin(12);

    m_grid = new SubjectListModel(this);
    m_names = new SubjectListModel(this);

    DataGrid1Caption = Controls::skinLabel(this, u"DataGrid1Caption"_s, u"مشخصات آزمودني"_s, font);
    DataGrid1Caption->setAlignment(Qt::AlignCenter);
    DataGrid1Caption->setGeometry(TwRect(300, 720, 6255, 420));
    DataGrid1 = new QTableView(this);
    DataGrid1->setObjectName(u"DataGrid1"_s);
    DataGrid1->setAccessibleName(u"مشخصات آزمودني"_s);
    DataGrid1->setGeometry(TwRect(300, 1140, 6255, 6315));
    DataGrid1->setFont(font);
    DataGrid1->setModel(m_grid);
    DataGrid1->setItemDelegate(new CellDirection(DataGrid1));
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setWordWrap(false);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->verticalHeader()->setDefaultSectionSize(Tw(450));
    DataGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->horizontalHeader()->setFont(font);
    const int widths[] = { 1320, 1515, 1920, 1110 };
    for (int c = 0; c < 4; ++c)
        DataGrid1->setColumnWidth(c, Tw(widths[c]));
    DataGrid1->horizontalHeader()->setStretchLastSection(true);

    DataCombo6 = searchBox(this, u"DataCombo6"_s, TwRect(6840, 1140, 1875, 420));
    DataCombo1 = searchBox(this, u"DataCombo1"_s, TwRect(6840, 1620, 1875, 420));
    Combo3 = searchBox(this, u"Combo3"_s, TwRect(6840, 2100, 1875, 405));
    Combo3->addItems({ u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s, u"G"_s });
    Combo3->setToolTip(u"گروه را انتخاب كنيد"_s);
    Combo3->setLayoutDirection(Qt::RightToLeft);
    for (auto [box, column] : { std::pair { DataCombo1, int(SubjectListModel::LastNameColumn) },
             std::pair { DataCombo6, int(SubjectListModel::FirstNameColumn) } }) {
        box->setModel(m_names);
        box->setModelColumn(column);
    }

    const QFont labelFont = Fonts::nazanin(12);
    SkinLabel21[1]
        = Controls::skinLabel(this, u"SkinLabel21_1"_s, u" :نام "_s, labelFont, TwRect(8760, 1140, 495, 375));
    SkinLabel21[0]
        = Controls::skinLabel(this, u"SkinLabel21_0"_s, u" :نام خانوادگي"_s, labelFont, TwRect(8700, 1620, 1155, 375));
    SkinLabel21[2]
        = Controls::skinLabel(this, u"SkinLabel21_2"_s, u" :گروه"_s, labelFont, TwRect(8760, 2100, 555, 375));
    SkinLabel21[0]->setBuddy(DataCombo1);
    SkinLabel21[1]->setBuddy(DataCombo6);
    SkinLabel21[2]->setBuddy(Combo3);
    for (QLabel* l : SkinLabel21)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Frame1 = new QGroupBox(u"حذف کردن آزمودني"_s, this);
    Frame1->setObjectName(u"Frame1"_s);
    Frame1->setFont(Fonts::nazanin(9));
    Frame1->setLayoutDirection(Qt::RightToLeft);
    Frame1->setGeometry(TwRect(6840, 3240, 3315, 2655));
    SkinLabel1
        = Controls::skinLabel(Frame1, u"SkinLabel1"_s, u"کد آزمودني را وارد کنيد"_s, font, TwRect(480, 420, 2175, 315));
    SkinLabel1->setAlignment(Qt::AlignCenter);
    Text5 = Controls::lineEdit(Frame1, u"Text5"_s, TwRect(600, 960, 1935, 495));
    Text5->setFont(font);
    Text5->setAlignment(Qt::AlignCenter);
    SkinLabel1->setBuddy(Text5);
    Command2 = Controls::button(Frame1, u"Command2"_s, u"حذف "_s, font, TwRect(1140, 1860, 1065, 555));

    Command1 = Controls::button(this, u"Command1"_s, u"پرينت بر اساس گروه"_s, font, TwRect(7440, 6000, 2025, 555));
    Command6 = Controls::button(this, u"Command6"_s, u"خروج"_s, font, TwRect(7920, 6840, 1065, 555));

    connect(Command2, &QPushButton::clicked, this, &FrmCode::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmCode::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &QWidget::close);
    for (QComboBox* box : { DataCombo1, DataCombo6, Combo3 }) {
        connect(box, &QComboBox::editTextChanged, this, [this, box] { search(box); });
        connect(box, &QComboBox::activated, this, [this, box] { search(box); });
        box->lineEdit()->installEventFilter(this);
    }
    // Tab leaves the grid as in any desktop program (arrows move in it), in reading
    // order: the searches, the grid they fill, the delete box, the buttons.
    DataGrid1->setTabKeyNavigation(false);
    setTabOrder(DataCombo6, DataCombo1);
    setTabOrder(DataCombo1, Combo3);
    setTabOrder(Combo3, DataGrid1);
    setTabOrder(DataGrid1, Text5);
    setTabOrder(Text5, Command2);
    setTabOrder(Command2, Command1);
    setTabOrder(Command1, Command6);
}

// On false the user has already been told. The search boxes are emptied after a good read and
// without a search, so the grid keeps the full list.
bool FrmCode::load()
{
    WindowPlacement::place(this, QPoint(Tw(2340), Tw(765)));
    SkinNumber = Skin::ApplySavedSkin(this);
    QString error;
    if (!readAll(&error)) {
        Notices::failure(this, Notices::subjectFileNotOpened(), error);
        return false;
    }
    for (QComboBox* box : { DataCombo1, DataCombo6, Combo3 })
        setSearchText(box, QString());
    Text5->clear();
    return true;
}

// Every subject in Code order in the grid and in the two name lists, each read as
// far as it is shown.
bool FrmCode::readAll(QString* error)
{
    const bool ok = m_grid->select(SubjectSearch::All, QString(), error);
    const QString texts[] = { DataCombo1->currentText(), DataCombo6->currentText() };
    m_quiet = true;
    m_names->selectAllAs(*m_grid);
    DataCombo1->setEditText(texts[0]);
    DataCombo6->setEditText(texts[1]);
    m_quiet = false;
    return ok;
}

void FrmCode::setSearchText(QComboBox* box, const QString& text)
{
    // Both steps can send editTextChanged. The flag is simply lowered at the end and not counted,
    // so calling this inside another quiet stretch would end that stretch early.
    m_quiet = true;
    // Has to come before the text is set, since clearing the index also clears the edit line.
    box->setCurrentIndex(-1);
    box->setEditText(text);
    m_quiet = false;
}

void FrmCode::search(QComboBox* box)
{
    if (m_quiet)
        return;
    // Group stands for Combo3, the one box not tested below; a fourth box would need a test of its
    // own.
    SubjectSearch by = SubjectSearch::Group;
    if (box == DataCombo1)
        by = SubjectSearch::LastName;
    else if (box == DataCombo6)
        by = SubjectSearch::FirstName;
    // The grid answers one condition at a time. Typing "B" in Combo3 empties both name boxes and
    // lists by group "B", so the filled box is the one that explains the list.
    for (QComboBox* other : { DataCombo1, DataCombo6, Combo3 })
        if (other != box)
            setSearchText(other, QString());
    QString error;
    if (!m_grid->select(by, box->currentText(), &error))
        Notices::failure(this, Notices::subjectSearchFailed(), error);
}

bool FrmCode::eventFilter(QObject* watched, QEvent* event)
{
    for (QComboBox* box : { DataCombo1, DataCombo6, Combo3 }) {
        if (watched != box->lineEdit())
            continue;
        // A click on a name box's text runs its search, also with the empty text.
        if (event->type() == QEvent::MouseButtonPress && box != Combo3)
            search(box);
        // Enter searches with the text as it stands; the box would otherwise look
        // the text up among every subject's names.
        if (event->type() == QEvent::KeyPress) {
            // The cast holds because the type was checked just above. Key_Return is the main key,
            // Key_Enter the one on the number pad.
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                search(box);
                // True stops the key here, before the line edit and the box can act on it.
                return true;
            }
        }
    }
    // A mouse press also comes through here after its search, so the click still sets the text
    // cursor.
    return QWidget::eventFilter(watched, event);
}

void FrmCode::Command2_Click()
{
    // Taken once, so the code that is checked and the one that is deleted are the same, even if
    // the field changes while the question is open.
    const QString code = Text5->text();
    if (code.isEmpty()) {
        AutoCloseMessage(this, u"شما بايد شماره آزمودني مورد نظر را وارد كنيد"_s);
        return;
    }
    SubjectRecord record;
    bool found = false;
    QString error;
    // Looked up before the question, so the user is not asked about a code that does not exist.
    // False means the lookup itself failed; an unknown code comes back as true with found false.
    if (!m_store.find(code, &record, &found, &error)) {
        Notices::failure(this, Notices::deleteCheckFailed(), error);
        return;
    }
    if (!found) {
        AutoCloseMessage(this, u"فردي با اين کد وجود ندارد"_s);
        return;
    }
    // Yes is the default button, so Enter confirms. An answer other than Yes leaves the row alone.
    if (Dialogs::message(this, u"آيا براي حذف کردن مطمئن هستيد؟"_s, QString::fromLatin1(Program::Title),
            QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes) {
        return;
    }
    // found is used again and now tells whether there was still a row to remove, as it may have
    // gone while the question was open.
    if (!m_store.remove(code, &found, &error)) {
        Notices::failure(this, Notices::subjectNotDeleted(), error);
        return;
    }
    if (!found) { // gone meanwhile
        AutoCloseMessage(this, u"فردي با اين کد وجود ندارد"_s);
        return;
    }
    AutoCloseMessage(this, u"حذف با موفقيت انجام گرفت"_s);
    Text5->clear();
    Text5->setFocus();
    // Refills the grid with all subjects, not with the last search, and refreshes the name lists.
    // The deletion stands even if this read fails, so the failure has its own text.
    if (!readAll(&error))
        Notices::failure(this, Notices::subjectsNotRead(), error);
}

void FrmCode::Command1_Click()
{
    // The group the box shows now, whatever the grid last listed.
    const QString group = Combo3->currentText();
    // An empty box stops here, so the preview is not started without a group.
    if (group.isEmpty()) {
        AutoCloseMessage(this, u"شما بايد گروه آزمودني مورد نظر را انتخاب كنيد"_s);
        return;
    }
    // Gets the address of a local string, which is valid until this method returns.
    SubjectListPrint::preview(this, &group, false);
}

void FrmCode::closeEvent(QCloseEvent* event)
{
    // Accepted before the signal goes out. The deletion on close follows after this handler, so
    // directly connected receivers can still use the window.
    event->accept();
    emit closed();
}

void FrmCode::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Goes through the exit button, so Escape and a click on it take the same path and close
        // the window.
        Command6->click();
        return;
    }
    QWidget::keyPressEvent(event);
}
