#include <QTemporaryDir>
#include <QTest>

#include "services/InstallerCheck.h"
#include "support/BidiCheck.h"
#include "support/TestSigning.h"

using InstallerCheck::Verdict;

namespace {
// An installer padded until OpenSSL alone takes the forged signature with the key.
QByteArray ForgeableFor(const QByteArray& key) { return ForgeableWith(key, QByteArray("MZ") + QByteArray(5000, 'x')); }

QByteArray WithSign(const QByteArray& key, bool sign)
{
    QByteArray k = key;
    k[31] = char(sign ? (k[31] | 0x80) : (k[31] & 0x7f));
    return k;
}

// What a row changes of a well signed installer, its signature or the key.
struct Tamper {
    qsizetype changedByte = -1; // this byte of the file changed
    bool otherSigner = false; // signed with another key
    qsizetype signatureBytes = -1; // the signature cut to this length
    qint64 announcedExtra = 0; // the size asked for beyond the file's
    bool fileWritten = true;
    bool shortKey = false; // the key is not 32 bytes
};
}
Q_DECLARE_METATYPE(Tamper)

class TestInstallerCheck : public QObject {
    Q_OBJECT
private slots:
    void verdicts_data();
    void verdicts();
    void smallOrderKeysAreRefused_data();
    void smallOrderKeysAreRefused();
    void builtInPlaceholderIsRefused();
};

void TestInstallerCheck::verdicts_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Tamper>("tamper"); // what goes wrong
    QTest::addColumn<int>("verdict");
    const QByteArray exe = QByteArray("MZ") + QByteArray(70000, 'x');
    QTest::newRow("signed") << exe << Tamper {} << int(Verdict::Good);
    QTest::newRow("signed empty file") << QByteArray() << Tamper {} << int(Verdict::Good);
    QTest::newRow("one byte changed") << exe << Tamper { .changedByte = 1000 } << int(Verdict::BadSignature);
    QTest::newRow("other signer") << exe << Tamper { .otherSigner = true } << int(Verdict::BadSignature);
    QTest::newRow("no signature") << exe << Tamper { .signatureBytes = 0 } << int(Verdict::BadSignature);
    QTest::newRow("short signature") << exe << Tamper { .signatureBytes = 63 } << int(Verdict::BadSignature);
    QTest::newRow("shorter than announced") << exe << Tamper { .announcedExtra = 1 } << int(Verdict::WrongSize);
    QTest::newRow("no file") << exe << Tamper { .fileWritten = false } << int(Verdict::Unreadable);
    QTest::newRow("no key") << exe << Tamper { .shortKey = true } << int(Verdict::BadKey);
}

void TestInstallerCheck::verdicts()
{
    QFETCH(QByteArray, content);
    QFETCH(Tamper, tamper);
    QFETCH(int, verdict);
    TestSigner maker, other;
    QByteArray sig = (tamper.otherSigner ? other : maker).sign(content);
    QByteArray onDisk = content;
    if (tamper.changedByte >= 0)
        onDisk[tamper.changedByte] = 'y';
    if (tamper.signatureBytes >= 0)
        sig.truncate(tamper.signatureBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath("setup-Ashvel-3.exe");
    if (tamper.fileWritten) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(onDisk);
    }
    const qint64 expected = content.size() + tamper.announcedExtra;
    const QByteArray key = tamper.shortKey ? QByteArray(31, 1) : maker.publicKey();
    QString detail;
    QCOMPARE(int(InstallerCheck::verify(path, expected, sig, key, &detail)), verdict);
    QCOMPARE(detail.isEmpty(), verdict == int(Verdict::Good));
    // The reason is the program's own, in Persian; a file it could not read is named apart.
    QCOMPARE(LatinOutsideIsolates(detail), QString());
    QCOMPARE(HoldsIsolatedPath(detail, path), verdict == int(Verdict::Unreadable));
}

void TestInstallerCheck::smallOrderKeysAreRefused_data()
{
    QTest::addColumn<QByteArray>("key");
    // The y of each point of small order, then p and p + 1 (0 and 1 not reduced);
    // each with the sign bit clear and set.
    const QList<QPair<const char*, const char*>> points = {
        { "0 (order 4)", "0000000000000000000000000000000000000000000000000000000000000000" },
        { "1 (neutral)", "0100000000000000000000000000000000000000000000000000000000000000" },
        { "order 8", "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05" },
        { "order 8, other y", "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a" },
        { "p - 1 (order 2)", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f" },
        { "p, 0 not reduced", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f" },
        { "p + 1, 1 not reduced", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f" },
    };
    for (const auto& [name, hex] : points) {
        const QByteArray key = QByteArray::fromHex(hex);
        QTest::newRow(name) << WithSign(key, false);
        QTest::newRow(QByteArray(name).append(", sign set").constData()) << WithSign(key, true);
    }
}

void TestInstallerCheck::smallOrderKeysAreRefused()
{
    QFETCH(QByteArray, key);
    QVERIFY(!InstallerCheck::usablePublicKey(key));
    // Where OpenSSL takes the forged signature for a padded file, the check does not.
    QByteArray content = ForgeableFor(key);
    if (content.isEmpty())
        content = QByteArray("MZ") + QByteArray(5000, 'x');
    QTemporaryDir dir;
    const QString path = dir.filePath("setup-Ashvel-3.exe");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    QString detail;
    QCOMPARE(int(InstallerCheck::verify(path, content.size(), ForgedSignature(), key, &detail)), int(Verdict::BadKey));
    QVERIFY(!detail.isEmpty());
    QCOMPARE(LatinOutsideIsolates(detail), QString());
    // A key of the maker's kind is usable, and close neighbours of the bad ones are too.
    TestSigner maker;
    QVERIFY(InstallerCheck::usablePublicKey(maker.publicKey()));
    QByteArray neighbour = key;
    neighbour[15] = char(neighbour[15] ^ 0x10);
    QVERIFY(InstallerCheck::usablePublicKey(neighbour));
}

void TestInstallerCheck::builtInPlaceholderIsRefused()
{
    const QByteArray key = InstallerCheck::builtInPublicKey();
    QCOMPARE(key.size(), 32);
    // OpenSSL alone takes the forged signature with the all-zero placeholder for about
    // one file in four.
    const QByteArray forgeable = ForgeableFor(QByteArray(32, '\0'));
    QVERIFY(!forgeable.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath("setup-Ashvel-3.exe");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(forgeable);
    f.close();
    // Whatever the built-in key is, the forged signature never passes with it: the
    // placeholder is refused as a key, a real key refuses the signature.
    const Verdict verdict = InstallerCheck::verify(path, forgeable.size(), ForgedSignature(), key);
    QVERIFY(verdict != Verdict::Good);
    if (key == QByteArray(32, '\0')) {
        QCOMPARE(int(verdict), int(Verdict::BadKey));
        QVERIFY(!InstallerCheck::usablePublicKey(key));
    }
}

QTEST_GUILESS_MAIN(TestInstallerCheck)
#include "tst_installercheck.moc"
