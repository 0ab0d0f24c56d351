#include <QTemporaryDir>
#include <QTest>

#include "services/InstallerCheck.h"
#include "support/TestSigning.h"

using InstallerCheck::Verdict;

class TestInstallerCheck : public QObject {
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
    void builtInKeyIsWellFormed();
};

void TestInstallerCheck::verdicts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("tamper"); // what goes wrong
    QTest::addColumn<int>("verdict");
    const QByteArray exe = QByteArray("MZ") + QByteArray(70000, 'x');
    QTest::newRow("signed") << exe << "" << int(Verdict::Good);
    QTest::newRow("signed empty file") << QByteArray() << "" << int(Verdict::Good);
    QTest::newRow("one byte changed") << exe << "byte" << int(Verdict::BadSignature);
    QTest::newRow("other signer") << exe << "signer" << int(Verdict::BadSignature);
    QTest::newRow("no signature") << exe << "nosig" << int(Verdict::BadSignature);
    QTest::newRow("short signature") << exe << "shortsig" << int(Verdict::BadSignature);
    QTest::newRow("shorter than announced") << exe << "size" << int(Verdict::WrongSize);
    QTest::newRow("no file") << exe << "nofile" << int(Verdict::Unreadable);
    QTest::newRow("no key") << exe << "nokey" << int(Verdict::BadKey);
}

void TestInstallerCheck::verdicts()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, tamper);
    QFETCH(int, verdict);
    TestSigner maker, other;
    QByteArray sig = (tamper == "signer" ? other : maker).sign(content);
    QByteArray onDisk = content;
    if (tamper == "byte")
        onDisk[1000] = 'y';
    if (tamper == "nosig")
        sig.clear();
    if (tamper == "shortsig")
        sig.chop(1);
    QTemporaryDir dir;
    const QString path = dir.filePath("setup-Ashvel-3.exe");
    if (tamper != "nofile") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(onDisk);
    }
    const qint64 expected = tamper == "size" ? content.size() + 1 : content.size();
    const QByteArray key = tamper == "nokey" ? QByteArray(31, 1) : maker.publicKey();
    QString detail;
    QCOMPARE(int(InstallerCheck::verify(path, expected, sig, key, &detail)), verdict);
    QCOMPARE(detail.isEmpty(), verdict == int(Verdict::Good));
}

void TestInstallerCheck::builtInKeyIsWellFormed() { QCOMPARE(InstallerCheck::builtInPublicKey().size(), 32); }

QTEST_GUILESS_MAIN(TestInstallerCheck)
#include "tst_installercheck.moc"
