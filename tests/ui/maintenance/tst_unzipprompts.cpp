/*
 * Checks that the answers given in the boxes of UnzipPromptBoxes reach CGUnzipFiles and decide
 * what happens to an existing file. The test packs "new" with a password, puts "old" where it
 * would be unpacked, and reads which of the two is left.
 */
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/ui/UiTestSupport.h"
#include "ui/maintenance/UnzipPrompts.h"

using namespace Qt::StringLiterals;

namespace {
// Makes missing parent folders first. A failing QVERIFY returns from this helper only, so the
// caller carries on with the failure recorded.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
}

class TestUnzipPrompts : public QObject {
    Q_OBJECT
private slots:
    void boxesAnswerTheWrapper_data();
    void boxesAnswerTheWrapper();
};

void TestUnzipPrompts::boxesAnswerTheWrapper_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("after"); // the existing file afterwards
    QTest::newRow("yes") << int(QMessageBox::Yes) << QByteArray("new");
    QTest::newRow("no") << int(QMessageBox::No) << QByteArray("old");
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QByteArray("old");
}

void TestUnzipPrompts::boxesAnswerTheWrapper()
{
    QFETCH(int, button);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    WriteFile(dir.filePath("src/a.txt"), "new");
    QProcess zip;
    zip.setWorkingDirectory(dir.filePath("src"));
    // Needs the zip program. Running it inside src stores the entry as plain "a.txt", which
    // therefore unpacks to out/a.txt.
    zip.start("zip", { "-q", "-P", "pw", dir.filePath("a.zip"), "a.txt" });
    QVERIFY(zip.waitForFinished() && zip.exitCode() == 0);
    WriteFile(dir.filePath("out/a.txt"), "old");

    ScriptedDialogs dialogs;
    // Answers are queued up front, because Unzip() asks while it runs.
    dialogs.buttons.enqueue(QMessageBox::StandardButton(button));
    dialogs.inputs.enqueue("pw");
    CGUnzipFiles u;
    u.OverWriteFiles = false;
    u.PromptOverwrite = true;
    u.prompts = UnzipPromptBoxes(nullptr);
    u.Unzip(dir.filePath("a.zip"), dir.filePath("out"));
    QCOMPARE(dialogs.shown[0].kind, u"message"_s);
    QCOMPARE(dialogs.shown[0].title, u"VBUnZip32 - File Already Exists!"_s);
    QCOMPARE(dialogs.shown[0].text, u"Overwrite "_s + dir.filePath("out/a.txt") + u"?"_s);
    // The password is asked for only once overwriting is agreed, so after No or Cancel the queued
    // "pw" stays unused.
    if (button == QMessageBox::Yes) {
        QCOMPARE(dialogs.shown[1].kind, u"input"_s);
        QCOMPARE(dialogs.shown[1].text, u"Please Enter The Password!"_s);
    } else {
        QCOMPARE(dialogs.shown.size(), 1);
    }
    QCOMPARE(ReadAll(dir.filePath("out/a.txt")), after);
}

QTEST_MAIN(TestUnzipPrompts)
#include "tst_unzipprompts.moc"
