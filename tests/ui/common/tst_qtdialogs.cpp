// Qt's own dialogs on a Persian desktop: the translations loaded at start speak in
// them, and a path inside a message box reads as written.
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
}

class TestQtDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileDialogSpeaksPersian();
    void printDialogSpeaksPersian();
    void pathInAMessageReadsAsWritten();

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

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
