// Qt's own dialogs on a Persian desktop: the translations loaded at start speak in
// them, right to left, and a path inside a message box or the file dialog reads as
// written. On an English desktop they are English and left to right.
#include <QApplication>
#include <QScopeGuard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QTreeView>

#include "core/BidiText.h"
#include "platform/Desktop.h"
#include "platform/Fonts.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "support/TestSupport.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {
bool HasLatinLetter(const QString& text) { return text.contains(QRegularExpression(u"[A-Za-z]"_s)); }

QStringList ButtonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->isVisible())
            texts << b->text();
    }
    return texts;
}

// Where a look at the picture can be had after the run.
void Keep(QWidget* w, const QString& name) { w->grab().save(QDir::temp().filePath(u"ashvel-%1.png"_s.arg(name))); }

// Runs look on the modal dialog of type D the program opens next, then closes it.
template <class D> void WhenOpen(QObject* context, bool* looked, std::function<void(D*)> look)
{
    QTimer::singleShot(0, context, [looked, look] {
        QTRY_VERIFY(qobject_cast<D*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        const auto reject = qScopeGuard([dialog] { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        look(dialog);
        *looked = true;
    });
}

// The label stands before its field in the reading order of the dialog.
bool LabelLeads(const QWidget* label, const QWidget* field, Qt::LayoutDirection direction)
{
    const QWidget* top = label->window();
    const int l = label->mapTo(top, QPoint(label->width() / 2, 0)).x();
    const int f = field->mapTo(top, QPoint(field->width() / 2, 0)).x();
    return direction == Qt::LeftToRight ? l < f : l > f;
}

template <class T> T* Named(const QWidget* dialog, const char* name)
{
    T* w = dialog->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// A list box's text as a style draws it with a painter that starts in the given
// direction (on a right-to-left screen, right to left).
QImage Label(const QStyle* style, QComboBox* box, Qt::LayoutDirection painter)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.currentText = box->currentText();
    QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setLayoutDirection(painter);
    p.setFont(box->font());
    style->drawControl(QStyle::CE_ComboBoxLabel, &option, &p, box);
    return image;
}

// The box draws its text on a right-to-left screen as Qt draws it left to right. Qt's
// own drawing turns a text round that starts with a slash ("/a/b/c" read "a/b/c/"):
// for a path, that is checked too, so the comparison is known to see the difference.
bool DrawnLeftToRight(QComboBox* box)
{
    const QStyle* qt = QApplication::style();
    const QImage leftToRight = Label(qt, box, Qt::LeftToRight);
    if (box->currentText().startsWith(u'/') && Label(qt, box, Qt::RightToLeft) == leftToRight)
        return false;
    return Label(box->style(), box, Qt::RightToLeft) == leftToRight;
}

// A backup's proposed name as the backup window makes it.
const QString kBackupName = u"Ashvel  در تاريخ1405.10.13 ساعت)8.09).mdbB"_s;

// Each of Qt's dialogs opened as the program opens it, looked at by english (what every
// dialog of an English desktop shows) and by what is its own.
using LookEnglish = std::function<void(QWidget*)>;
using OpenInEnglish = void (*)(QObject* context, bool* looked, const LookEnglish& english);

void OpenFileDialog(QObject* context, bool* looked, const LookEnglish& english)
{
    QTemporaryDir folder;
    WhenOpen<QFileDialog>(context, looked, [english](QFileDialog* d) {
        english(d);
        QCOMPARE(Named<QLabel>(d, "fileNameLabel")->text(), u"File &name:"_s);
        QVERIFY(LabelLeads(Named<QLabel>(d, "fileNameLabel"), Named<QWidget>(d, "fileNameEdit"), Qt::LeftToRight));
        QVERIFY(LabelLeads(Named<QLabel>(d, "lookInLabel"), Named<QWidget>(d, "lookInCombo"), Qt::LeftToRight));
        Keep(d, u"filedialog-en"_s);
    });
    Dialogs::saveFileIn(nullptr, u"ذخيره PDF"_s, folder.path(), u"Ashvel.pdf"_s, u"PDF (*.pdf)"_s);
}

void OpenPageSetUp(QObject* context, bool* looked, const LookEnglish& english)
{
    QPrinter printer;
    WhenOpen<QPageSetupDialog>(context, looked, [english](QPageSetupDialog* d) {
        english(d);
        QCOMPARE(Named<QLabel>(d, "widthLabel")->text(), u"Width:"_s);
        QVERIFY(LabelLeads(Named<QLabel>(d, "widthLabel"), Named<QWidget>(d, "pageWidth"), Qt::LeftToRight));
        QVERIFY(LabelLeads(Named<QLabel>(d, "label_2"), Named<QWidget>(d, "pagesPerSheetCombo"), Qt::LeftToRight));
        Keep(d, u"pagesetup-en"_s);
    });
    Dialogs::setUpPage(nullptr, &printer);
}

void OpenPrintDialog(QObject* context, bool* looked, const LookEnglish& english)
{
    QPrinter printer;
    WhenOpen<QPrintDialog>(context, looked, [english](QPrintDialog* d) {
        english(d);
        Keep(d, u"printdialog-en"_s);
    });
    Dialogs::choosePrinter(nullptr, &printer, 2);
}
}
Q_DECLARE_METATYPE(OpenInEnglish)

class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileDialogSpeaksPersian();
    void printDialogSpeaksPersian();
    void pathInAMessageReadsAsWritten();
    void fileDialogKeepsLatinTextInOrder();
    void pageSetUpSpeaksPersian();
    void englishDesktopReadsLeftToRight_data();
    void englishDesktopReadsLeftToRight();

private:
    QLocale m_before;
    // Qt's file dialog keeps its state in the desktop's settings: those of a home of the test's own.
    QTemporaryDir m_home;
    std::optional<OtherHome> m_otherHome;
};

void TestQtDialogs::initTestCase()
{
    m_otherHome.emplace(m_home.path());
    InstallFontSubstitutions();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    QApplication::setFont(QFont(u"B Nazanin"_s, 10));
    // A Persian desktop, whatever locale the suite runs under.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    QVERIFY(Desktop::installQtTranslations(QLocale(QLocale::Persian, QLocale::Iran)));
}

void TestQtDialogs::cleanupTestCase()
{
    QLocale::setDefault(m_before);
    m_otherHome.reset();
}

void TestQtDialogs::fileDialogSpeaksPersian()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"Ashvel-101.docx"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(800 * 1024, 'x'));
    file.close();

    // The save dialog as the program opens it, looked at while it is up.
    bool looked = false;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        const auto reject = qScopeGuard([dialog] { dialog->reject(); });
        dialog->resize(640, 400);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);

        // Labels and buttons in Persian.
        for (const char* name : { "lookInLabel", "fileNameLabel", "fileTypeLabel" }) {
            const QString text = dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
            QVERIFY2(!text.isEmpty() && !HasLatinLetter(text), qPrintable(text));
        }
        const QStringList buttons = ButtonTexts(dialog->findChild<QDialogButtonBox*>(u"buttonBox"_s));
        QCOMPARE(buttons.size(), 2);
        for (const QString& b : buttons)
            QVERIFY2(!HasLatinLetter(b), qPrintable(b));

        // The size column, in the desktop's own digits, is shown whole.
        auto* list = dialog->findChild<QTreeView*>(u"treeView"_s);
        QVERIFY(list);
        QModelIndex row;
        QTRY_VERIFY((row = list->model()->index(0, 1, list->rootIndex())).isValid()
            && !list->model()->data(row).toString().isEmpty());
        const QString size = list->model()->data(row).toString();
        QVERIFY2(
            size.startsWith(QLocale::system().language() == QLocale::Persian ? u"۸۰۰"_s : u"800"_s), qPrintable(size));
        list->header()->resizeSection(1, 20); // as narrow as an earlier session may have left it
        QStyleOptionViewItem option;
        option.initFrom(list);
        const int needed = list->itemDelegateForIndex(row)->sizeHint(option, row).width();
        QTRY_VERIFY2(list->columnWidth(1) >= needed, qPrintable(u"%1 < %2"_s.arg(list->columnWidth(1)).arg(needed)));
        // The folder and the filter read as written.
        QVERIFY(DrawnLeftToRight(Named<QComboBox>(dialog, "lookInCombo")));
        QVERIFY(DrawnLeftToRight(Named<QComboBox>(dialog, "fileTypeCombo")));
        Keep(dialog, u"filedialog-fa"_s);
        looked = true;
    });
    QCOMPARE(
        Dialogs::saveFileIn(nullptr, u"ذخيره خروجي Word"_s, folder.path(), u"Ashvel-101.docx"_s, u"Word (*.docx)"_s),
        QString());
    QVERIFY(looked);
}

void TestQtDialogs::printDialogSpeaksPersian()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.layoutDirection(), Qt::RightToLeft);
    const QStringList buttons = ButtonTexts(&dialog);
    QVERIFY(!buttons.isEmpty());
    QVERIFY2(std::none_of(buttons.begin(), buttons.end(), HasLatinLetter), qPrintable(buttons.join(u" | "_s)));
    Keep(&dialog, u"printdialog-fa"_s);
}

void TestQtDialogs::pathInAMessageReadsAsWritten()
{
    const QString path = u"/tmp/ashvel/Ashvel-readonly.docx"_s;
    QString shown;
    QStringList buttons;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        shown = box->text();
        buttons = ButtonTexts(box);
        Keep(box, u"message-fa"_s);
        box->accept();
    });
    Notices::failure(
        nullptr, u"فايل Word در «%1» ذخيره نشد."_s.arg(BidiText::ltr(path)), path + u": Permission denied"_s);
    // The path and the system's detail each set apart, the standard button Persian.
    QVERIFY(shown.contains(u"«\u2066"_s + path + u"\u2069»"_s));
    QVERIFY(shown.endsWith(u"\u2068"_s + path + u": Permission denied\u2069"_s));
    QCOMPARE(buttons.size(), 1);
    QVERIFY2(!HasLatinLetter(buttons.first()), qPrintable(buttons.first()));
}

void TestQtDialogs::fileDialogKeepsLatinTextInOrder()
{
    // A folder of Latin names, a backup of earlier and the program's backup filter.
    QTemporaryDir home;
    const QString folder = home.filePath(u"a/b/c"_s);
    QVERIFY(QDir().mkpath(folder));
    QFile earlier(folder + u"/Ashvel (2).mdbB"_s);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    bool looked = false;
    WhenOpen<QFileDialog>(this, &looked, [&](QFileDialog* dialog) {
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        auto* lookIn = Named<QComboBox>(dialog, "lookInCombo");
        auto* name = Named<QLineEdit>(dialog, "fileNameEdit");
        auto* types = Named<QComboBox>(dialog, "fileTypeCombo");
        // The folder, the proposed name and the filter read left to right, as written.
        QCOMPARE(lookIn->currentText(), folder);
        QVERIFY(DrawnLeftToRight(lookIn));
        QCOMPARE(name->text(), kBackupName);
        QCOMPARE(name->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(types->currentText(), u"Database Backup (*.mdbB)"_s);
        QVERIFY(DrawnLeftToRight(types));
        // A Persian name typed in its place reads right to left.
        name->setText(u"پشتيبان.mdbB"_s);
        QCOMPARE(name->layoutDirection(), Qt::RightToLeft);
        name->setText(kBackupName);
        // In the list, the earlier backup is drawn as left-to-right text; the name itself is untouched.
        auto* list = Named<QAbstractItemView>(dialog, "listView");
        QModelIndex row;
        QTRY_VERIFY((row = list->model()->index(0, 0, list->rootIndex())).isValid());
        QCOMPARE(row.data().toString(), u"Ashvel (2).mdbB"_s);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.direction = Qt::RightToLeft;
        struct Peek : QStyledItemDelegate {
            static QString drawn(QAbstractItemDelegate* d, QStyleOptionViewItem o, const QModelIndex& i)
            {
                static_cast<Peek*>(static_cast<QStyledItemDelegate*>(d))->initStyleOption(&o, i);
                return o.text;
            }
        };
        auto* delegate = qobject_cast<QStyledItemDelegate*>(list->itemDelegateForIndex(row));
        QVERIFY(delegate);
        QCOMPARE(Peek::drawn(delegate, option, row), u"\u2066Ashvel (2).mdbB\u2069"_s);
        Keep(dialog, u"filedialog-latin-fa"_s);
    });
    QCOMPARE(
        Dialogs::saveFileIn(nullptr, u"پشتيبان گيري"_s, folder, kBackupName, u"Database Backup (*.mdbB)"_s), QString());
    QVERIFY(looked);
    bool opened = false;
    WhenOpen<QFileDialog>(this, &opened, [&](QFileDialog* dialog) {
        QCOMPARE(Named<QComboBox>(dialog, "fileTypeCombo")->currentText(), u"xlsx (*.xlsx)"_s);
        QVERIFY(DrawnLeftToRight(Named<QComboBox>(dialog, "fileTypeCombo")));
    });
    QCOMPARE(Dialogs::openFileName(nullptr, u"انتخاب فايل اكسل"_s, folder, u"xlsx (*.xlsx);;xls (*.xls)"_s), QString());
    QVERIFY(opened);
}

void TestQtDialogs::pageSetUpSpeaksPersian()
{
    QPrinter printer;
    bool looked = false;
    WhenOpen<QPageSetupDialog>(this, &looked, [&](QPageSetupDialog* dialog) {
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        for (const char* label : { "widthLabel", "heightLabel", "label_2" }) {
            const QString text = Named<QLabel>(dialog, label)->text();
            QVERIFY2(!text.isEmpty() && !HasLatinLetter(text), qPrintable(text));
        }
        QVERIFY(LabelLeads(Named<QLabel>(dialog, "widthLabel"), Named<QWidget>(dialog, "pageWidth"), Qt::RightToLeft));
        const QStringList buttons = ButtonTexts(dialog);
        QVERIFY(!buttons.isEmpty());
        QVERIFY2(std::none_of(buttons.begin(), buttons.end(), HasLatinLetter), qPrintable(buttons.join(u" | "_s)));
        Keep(dialog, u"pagesetup-fa"_s);
    });
    Dialogs::setUpPage(nullptr, &printer);
    QVERIFY(looked);
}

void TestQtDialogs::englishDesktopReadsLeftToRight_data()
{
    QTest::addColumn<OpenInEnglish>("open");
    QTest::newRow("file") << &OpenFileDialog;
    QTest::newRow("page set-up") << &OpenPageSetUp;
    QTest::newRow("print") << &OpenPrintDialog;
}

void TestQtDialogs::englishDesktopReadsLeftToRight()
{
    QFETCH(OpenInEnglish, open);
    // Qt's dialogs speak English there, laid out left to right, inside a program that
    // stays right to left.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Desktop::installQtTranslations(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto persianAgain = qScopeGuard([] {
        QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
        Desktop::installQtTranslations(QLocale(QLocale::Persian, QLocale::Iran));
    });
    QCOMPARE(Desktop::qtTextsDirection(), Qt::LeftToRight);
    QCOMPARE(QApplication::layoutDirection(), Qt::RightToLeft);
    bool looked = false;
    const auto english = [](QWidget* d) {
        QCOMPARE(d->layoutDirection(), Qt::LeftToRight);
        const QStringList buttons = ButtonTexts(d);
        QVERIFY(!buttons.isEmpty());
        QVERIFY2(std::all_of(
                     buttons.begin(), buttons.end(), [](const QString& b) { return b.isEmpty() || HasLatinLetter(b); }),
            qPrintable(buttons.join(u" | "_s)));
    };
    open(this, &looked, english);
    QVERIFY(looked);
    // The program's own boxes stay right to left.
    QString direction;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        direction = box->layoutDirection() == Qt::RightToLeft ? u"rtl"_s : u"ltr"_s;
        box->accept();
    });
    Dialogs::message(nullptr, u"ذخيره شد"_s, u"پيام"_s);
    QCOMPARE(direction, u"rtl"_s);
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
