#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "reports/engine/Report.h"
#include "support/PdfText.h"
#include "support/ui/UiTestSupport.h"
#include "ui/common/Dialogs.h"
#include "ui/common/PrintPreview.h"

using namespace Qt::StringLiterals;

// A one-line report, as the previews are given.
static std::shared_ptr<Reports::Report> OneLine()
{
    auto r = std::make_shared<Reports::Report>(9525);
    r->addSection(Reports::SectionKind::Detail, u"Section1"_s, 400);
    r->addLabel(u"Label1"_s, 0, 0, 9000, 400, u"Ashvel"_s, {});
    return r;
}

class TestDialogs : public QObject {
    Q_OBJECT
private slots:
    void autoCloseClosesItself();
    void autoCloseLeavesOtherBoxes();
    void saveDialogStartsInFolder_data();
    void saveDialogStartsInFolder();
    void previewRendersThroughSeam();
    void realPreviewIsModeless();
};

void TestDialogs::autoCloseClosesItself()
{
    QWidget owner;
    QElapsedTimer t;
    t.start();
    QString title;
    QTimer::singleShot(100, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            title = box->windowTitle();
    });
    AutoCloseMessage(&owner, QStringLiteral("x"), 300);
    QCOMPARE(title, QString::fromUtf16(u"پيام"));
    QVERIFY(t.elapsed() >= 250);
    QVERIFY(t.elapsed() < 5000);
}

void TestDialogs::autoCloseLeavesOtherBoxes()
{
    // A notice closed early leaves no timer that could close the next box titled "پيام".
    QWidget owner;
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    AutoCloseMessage(&owner, QStringLiteral("first"), 400);

    QMessageBox other(
        QMessageBox::NoIcon, QString::fromUtf16(u"پيام"), QStringLiteral("other"), QMessageBox::Ok, &owner);
    bool stillOpenAfterDelay = false;
    QTimer::singleShot(900, [&] {
        stillOpenAfterDelay = other.isVisible();
        other.accept();
    });
    other.exec();
    QVERIFY(stillOpenAfterDelay);

    // A notice opened over another window closes itself, not the window under it.
    QDialog under(&owner);
    under.show();
    AutoCloseMessage(&under, QStringLiteral("over"), 100);
    QVERIFY(under.isVisible());
}

void TestDialogs::saveDialogStartsInFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("folder and name") << "/tmp/out"
                                     << "/tmp/out/Ashvel-7.docx";
    QTest::newRow("name only") << ""
                               << "Ashvel-7.docx";
}

void TestDialogs::saveDialogStartsInFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, suggested);
    ScriptedDialogs dialogs;
    dialogs.files.enqueue("/tmp/chosen.docx");
    QCOMPARE(Dialogs::saveFileIn(nullptr, "Word", folder, "Ashvel-7.docx", "Word (*.docx)"), u"/tmp/chosen.docx"_s);
    QCOMPARE(dialogs.shown.last().kind, u"save"_s);
    QCOMPARE(dialogs.shown.last().text, suggested);
    // Cancelled: nothing chosen.
    QCOMPARE(Dialogs::saveFileIn(nullptr, "Word", folder, "Ashvel-7.docx", "Word (*.docx)"), QString());
}

void TestDialogs::previewRendersThroughSeam()
{
    ScriptedDialogs dialogs;
    const auto report = OneLine();
    Dialogs::printPreview(nullptr, u"پيش نمايش"_s, report);
    QCOMPARE(dialogs.shown.last().kind, u"preview"_s);
    QCOMPARE(dialogs.previewReports.size(), 1);
    QCOMPARE(dialogs.previewReports.first().get(), report.get());
    QVERIFY(!visibleWindow<PrintPreview>()); // answered by the test, no window
    QTemporaryDir dir;
    QVERIFY(dialogs.renderPreviewToPdf(0, dir.filePath("p.pdf")));
    QVERIFY(PdfPages(dir.filePath("p.pdf")).value(0).contains(u"Ashvel"_s));
}

void TestDialogs::realPreviewIsModeless()
{
    auto owner = std::make_unique<QWidget>();
    owner->show();
    Dialogs::printPreview(owner.get(), u"پيش نمايش"_s, OneLine());
    QPointer<PrintPreview> preview = visibleWindow<PrintPreview>();
    QVERIFY(preview);
    QVERIFY(!preview->isModal());
    QCOMPARE(preview->parentWidget(), nullptr);
    QSignalSpy painted(preview.data(), &PrintPreview::pagePainted);
    QTRY_VERIFY(painted.count() > 0);
    // It belongs to no window: the owner's end leaves it open.
    owner.reset();
    QCoreApplication::processEvents();
    QVERIFY(preview && preview->isVisible());
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
