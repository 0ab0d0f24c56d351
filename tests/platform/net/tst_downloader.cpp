/*
 * Runs a Downloader against a small HTTP server on the loopback address and checks what it signals
 * and what it leaves on disk. Each test shapes the server's answer in a lambda, has Watch record
 * the signals in a Run before DownloadFile is called, waits with WaitEnd for the finished signal,
 * and then compares the record and the files. Errors, completion and the final result are separate
 * signals, so the tests check them separately: a cancelled run, for example, finishes with false
 * but reports no error.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#include "platform/net/Downloader.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"

namespace {
// Makes content in which a lost, repeated or shifted block shows up. Multiplying by 7 alone would
// repeat every 256 bytes; adding i / 251 breaks that, so byte 0 is 0 but byte 256 is (1792 + 1) &
// 0xff = 1.
QByteArray Body(qint64 size)
{
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xff);
    return b;
}

// QVERIFY leaves the function with a plain return, so this helper has to return void. The file is
// flushed and closed when f goes out of scope.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What one download told its host.
struct Run {
    QStringList errors;
    QStringList events;
    QStringList progress;
    // A count, not a flag, so that a signal sent twice is noticed.
    int completes = 0;
    // Holds the result of each finished signal. Comparing with a list of one value checks both the
    // result and that the run ended exactly once.
    QList<bool> finished;
};

// The lambdas keep a reference to run, so it has to stay alive for as long as the downloader may
// signal. Connect before DownloadFile, or early signals are missed.
void Watch(Downloader& d, Run& run)
{
    QObject::connect(&d, &Downloader::DownloadErrors, [&run](const QString& s) { run.errors << s; });
    QObject::connect(&d, &Downloader::DownloadEvents, [&run](const QString& s) { run.events << s; });
    QObject::connect(&d, &Downloader::DownloadProgress, [&run](const QString& s) { run.progress << s; });
    QObject::connect(&d, &Downloader::DowloadComplete, [&run] { ++run.completes; });
    QObject::connect(&d, &Downloader::finished, [&run](bool ok) { run.finished << ok; });
}

// Returns as soon as finished has been recorded, or false when the time is up. The wait uses qWait
// because it processes events, which the download needs in order to move on; a plain sleep would
// block it.
bool WaitEnd(const Run& run, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (run.finished.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    return !run.finished.isEmpty();
}
}

class TestDownloader : public QObject {
    Q_OBJECT
private slots:
    void wholeFile_data();
    void wholeFile();
    void failures_data();
    void failures();
    void refusedConnection();
    void cancelWhileWaiting();
    void cancelWhileWriting();
    void missingFolderIsMadeOneLevelOnly();
    void sizesBeyond32Bits();
    void slowButSteadyServerCompletes();
    void secondCallWhileRunningIsRefused();
};

void TestDownloader::wholeFile_data()
{
    QTest::addColumn<bool>("honorRange");
    QTest::addColumn<qint64>("size");
    QTest::newRow("206 to the range") << true << qint64(300000);
    // The server may answer a range request with 200 and the whole body. That must give the same
    // file as a 206.
    QTest::newRow("server ignores range") << false << qint64(300000);
    QTest::newRow("one byte") << false << qint64(1);
    QTest::newRow("exactly one chunk") << true << qint64(1024);
}

void TestDownloader::wholeFile()
{
    QFETCH(bool, honorRange);
    QFETCH(qint64, size);
    const QByteArray body = Body(size);
    LoopbackHttp server([&](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok(body);
        a.honorRange = honorRange;
        // Pieces of 4000 bytes split the large body into 75 parts, so the file has to be put
        // together from many writes.
        a.pieceSize = 4000;
        return a;
    });
    QTemporaryDir dir;
    const QString dest = dir.filePath("setup-Ashvel-3.exe");
    // For 300000 bytes the old file has 304997, and its content is shifted by three. Leftover old
    // bytes, at the end or in between, would make the final comparison fail.
    WriteFile(dest, Body(size + 5000).mid(3)); // an older, longer file
    Downloader d;
    Run run;
    Watch(d, run);
    QVERIFY(d.DownloadFile(server.url("/Soft/Ashvel/3/setup-Ashvel-3.exe"), dest));
    QVERIFY(WaitEnd(run));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.events, QStringList { "Getting file information" });
    QCOMPARE(run.completes, 1);
    QCOMPARE(run.finished, QList<bool> { true });
    QCOMPARE(run.progress.last(), QStringLiteral("100"));
    QCOMPARE(ReadAll(dest), body);
    // The partial file must be gone after a success too, with only the finished file left under
    // the target name.
    QVERIFY(!QFile::exists(Downloader::partialPath(dest)));
    const HttpRequest req = server.requests().value(0);
    // The request asks for a range even though it wants the whole file, from byte 0 on.
    QCOMPARE(req.headers.value("range"), QByteArray("bytes=0-"));
    // With identity the server sends the file's own bytes, so Content-Length gives the size of the
    // file and not of a compressed form.
    QCOMPARE(req.headers.value("accept-encoding"), QByteArray("identity"));
}

void TestDownloader::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("contentLength");
    QTest::addColumn<qint64>("dropAfter");
    QTest::addColumn<bool>("stall");
    QTest::addColumn<QString>("header"); // an extra header line "Name: value"
    QTest::addColumn<QString>("text"); // %1: the address
    QTest::newRow("204") << 204 << true << qint64(-1) << false << ""
                         << "Nothing to download!";
    QTest::newRow("401") << 401 << true << qint64(-1) << false << ""
                         << "Authorization failed!";
    QTest::newRow("404") << 404 << true << qint64(-1) << false << ""
                         << "The file, \"%1\" was not found!";
    QTest::newRow("500") << 500 << true << qint64(-1) << false << ""
                         << "The server returned the following response:\r\rHTTP/1.1 500 Boom\r";
    QTest::newRow("no Content-Length") << 200 << false << qint64(-1) << false << ""
                                       << "Nothing to download!";
    // The connection ends after 70000 of the 200000 bytes, so part of the file has already arrived
    // when the error comes.
    QTest::newRow("dropped connection") << 200 << true << qint64(70000) << false << ""
                                        << "The connection with the server was reset.";
    // Here the server sends headers and then nothing. The run can end only through the
    // downloader's own time limit, which gives the same text as a dropped connection.
    QTest::newRow("silent after headers") << 200 << true << qint64(-1) << true << ""
                                          << "The connection with the server was reset.";
    // The server's own length header is turned off so that the huge one stands alone. As no body
    // follows, the error must come from the announced size, before the silence limit turns it into
    // a connection error.
    QTest::newRow("no room on disk") << 200 << false << qint64(-1) << true << "Content-Length: 1000000000000000000"
                                     << "There is not enough free space on disk for this file.";
    // The downloader asked from byte 0 but is offered bytes 10 to 99. Saving them would give a
    // file without its start, so this 206 counts as a failure.
    QTest::newRow("part from elsewhere") << 206 << true << qint64(-1) << false << "Content-Range: bytes 10-99/100"
                                         << "The server returned the following response:\r\rHTTP/1.1 206 Boom\r";
}

void TestDownloader::failures()
{
    QFETCH(int, status);
    QFETCH(bool, contentLength);
    QFETCH(qint64, dropAfter);
    QFETCH(bool, stall);
    QFETCH(QString, header);
    QFETCH(QString, text);
    const QByteArray body = Body(200000);
    LoopbackHttp server([&](const HttpRequest&) {
        // Any status but 200 gets the reason "Boom", which is why the expected texts for 500 and
        // 206 contain it.
        HttpAnswer a = HttpAnswer::withStatus(status, status == 200 ? "OK" : "Boom", body);
        a.contentLength = contentLength;
        a.dropAfter = dropAfter;
        a.stallAfterHeaders = stall;
        a.pieceSize = 10000;
        if (!header.isEmpty()) {
            // Splits the row's header at the colon and space. The value must not contain that pair
            // again, since only the first two parts are used.
            const QStringList kv = header.split(QStringLiteral(": "));
            a.headers.append(qMakePair(kv[0].toLatin1(), kv[1].toLatin1()));
        }
        return a;
    });
    QTemporaryDir dir;
    const QString dest = dir.filePath("setup-Ashvel-3.exe");
    WriteFile(dest, "the installer of before");
    // A limit of 1500 ms keeps the row with the silent server short, well within the 10 seconds of
    // WaitEnd.
    Downloader d(1500);
    Run run;
    Watch(d, run);
    const QUrl url = server.url("/Soft/Ashvel/3/setup-Ashvel-3.exe");
    QVERIFY(d.DownloadFile(url, dest));
    QVERIFY(WaitEnd(run));
    // Only the 404 text has a place for the address. Calling arg on a text without a marker would
    // print a Qt warning, so the others are compared as they are.
    QCOMPARE(run.errors, QStringList { text.contains("%1") ? text.arg(url.toString()) : text });
    QCOMPARE(run.completes, 0);
    QCOMPARE(run.finished, QList<bool> { false });
    // A failure never destroys what was there, and leaves nothing half-written.
    QCOMPARE(ReadAll(dest), QByteArray("the installer of before"));
    QVERIFY(!QFile::exists(Downloader::partialPath(dest)));
}

void TestDownloader::refusedConnection()
{
    quint16 port;
    {
        // This server lives only for the inner block. It lends a port number that was free a
        // moment ago, and once it is gone nothing listens there, so the connection is refused.
        LoopbackHttp server([](const HttpRequest&) { return HttpAnswer::ok("x"); });
        port = server.port();
    }
    QTemporaryDir dir;
    Downloader d;
    Run run;
    Watch(d, run);
    QVERIFY(d.DownloadFile(QUrl(QStringLiteral("http://127.0.0.1:%1/a.exe").arg(port)), dir.filePath("a.exe")));
    QVERIFY(WaitEnd(run));
    QCOMPARE(run.errors, QStringList { "Cannot establish connection." });
    QCOMPARE(run.finished, QList<bool> { false });
    QVERIFY(!QFile::exists(dir.filePath("a.exe")));
}

void TestDownloader::cancelWhileWaiting()
{
    LoopbackHttp server([](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok(Body(1000));
        a.answerDelayMs = 3000;
        return a;
    });
    QTemporaryDir dir;
    const QString dest = dir.filePath("a.exe");
    WriteFile(dest, "old");
    Downloader d;
    Run run;
    Watch(d, run);
    QVERIFY(d.DownloadFile(server.url("/a.exe"), dest));
    // Waits until the server has the request. Cancelling sooner would test a download that had not
    // yet reached the server.
    QTRY_COMPARE(server.requests().size(), 1);
    d.Cancel();
    // The answer is held back for 3000 ms and this wait lasts 2000, so the run can pass only if
    // Cancel itself ends it.
    QVERIFY(WaitEnd(run, 2000));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.completes, 0);
    QCOMPARE(run.finished, QList<bool> { false });
    QCOMPARE(ReadAll(dest), QByteArray("old"));
}

void TestDownloader::cancelWhileWriting()
{
    LoopbackHttp server([](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok(Body(100000));
        // 100 pieces at 20 ms each take about two seconds, so most of the body is still to come
        // when the cancel happens at 5 percent.
        a.pieceSize = 1000;
        a.pieceDelayMs = 20;
        return a;
    });
    QTemporaryDir dir;
    const QString dest = dir.filePath("a.exe");
    WriteFile(dest, "old");
    Downloader d;
    Run run;
    Watch(d, run);
    // The host cancels from inside a progress report, as the window's button does.
    QObject::connect(&d, &Downloader::DownloadProgress, &d, [&d](const QString& p) {
        // Comparing with >= still works when a report jumps past 5. Cancel is called while the
        // downloader is emitting, so it must cope with being re-entered from its own signal.
        if (p.toInt() >= 5)
            d.Cancel();
    });
    QVERIFY(d.DownloadFile(server.url("/a.exe"), dest));
    QVERIFY(WaitEnd(run));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.completes, 0);
    QCOMPARE(run.finished, QList<bool> { false });
    QCOMPARE(ReadAll(dest), QByteArray("old"));
    QVERIFY(!QFile::exists(Downloader::partialPath(dest)));
}

void TestDownloader::missingFolderIsMadeOneLevelOnly()
{
    LoopbackHttp server([](const HttpRequest&) { return HttpAnswer::ok("MZ-body"); });
    QTemporaryDir dir;
    {
        Downloader d;
        Run run;
        Watch(d, run);
        // Only the last folder of the path is missing here, and the downloader creates it.
        QVERIFY(d.DownloadFile(server.url("/a.exe"), dir.filePath("new/a.exe")));
        QVERIFY(WaitEnd(run));
        QCOMPARE(run.errors, QStringList());
        QCOMPARE(ReadAll(dir.filePath("new/a.exe")), QByteArray("MZ-body"));
    }
    Downloader d;
    Run run;
    Watch(d, run);
    // Two levels are missing now. The download fails, and the last check shows that not even the
    // upper folder was made.
    QVERIFY(d.DownloadFile(server.url("/a.exe"), dir.filePath("no/such/a.exe")));
    QVERIFY(WaitEnd(run));
    // The description is the system's, in the desktop's language ("No such file or directory" under C).
    QCOMPARE(run.errors,
        QStringList { QStringLiteral("Cannot write file to disk.\r\rError 2: ")
            + QString::fromLocal8Bit(std::strerror(ENOENT)) });
    QVERIFY(!QFileInfo::exists(dir.filePath("no")));
}

void TestDownloader::sizesBeyond32Bits()
{
    LoopbackHttp server([](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok({});
        a.contentLength = false;
        // 5000000000 is above 4294967296, so a 32-bit length would wrap to 705032704. The server
        // stops after the headers, so no such body is ever sent.
        a.headers.append(qMakePair(QByteArray("Content-Length"), QByteArray("5000000000")));
        a.stallAfterHeaders = true;
        return a;
    });
    QTemporaryDir dir;
    Downloader d;
    Run run;
    Watch(d, run);
    QVERIFY(d.DownloadFile(server.url("/big.exe"), dir.filePath("big.exe")));
    // Waits for the length to be taken from the headers before cancelling. The temporary folder's
    // disk needs that much free space, since a download that does not fit is refused.
    QTRY_COMPARE(d.expectedLength(), qint64(5000000000));
    d.Cancel();
    QVERIFY(WaitEnd(run));
    QCOMPARE(run.errors, QStringList());
    QVERIFY(!QFile::exists(dir.filePath("big.exe.part")));
}

void TestDownloader::slowButSteadyServerCompletes()
{
    const QByteArray body = Body(20000);
    LoopbackHttp server([&](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok(body);
        a.pieceSize = 2000;
        // Ten pieces at 150 ms take about 1500 ms, longer than the limit of 1000. The download
        // still succeeds because the limit applies to silence, not to the total time.
        a.pieceDelayMs = 150;
        return a;
    });
    QTemporaryDir dir;
    Downloader d(1000); // silent for a second at most; each piece comes sooner
    Run run;
    Watch(d, run);
    QVERIFY(d.DownloadFile(server.url("/a.exe"), dir.filePath("a.exe")));
    QVERIFY(WaitEnd(run));
    QCOMPARE(run.errors, QStringList());
    QCOMPARE(run.completes, 1);
    QCOMPARE(ReadAll(dir.filePath("a.exe")), body);
    // At least one progress report for each of the ten pieces, so the host sees movement even on a
    // slow line.
    QVERIFY(run.progress.size() >= 10);
}

void TestDownloader::secondCallWhileRunningIsRefused()
{
    LoopbackHttp server([](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok("abc");
        // The delay keeps the first download running while the second call is made.
        a.answerDelayMs = 300;
        return a;
    });
    QTemporaryDir dir;
    Downloader d;
    Run run;
    Watch(d, run);
    QVERIFY(d.DownloadFile(server.url("/a.exe"), dir.filePath("a.exe")));
    QVERIFY(!d.DownloadFile(server.url("/b.exe"), dir.filePath("b.exe")));
    QVERIFY(WaitEnd(run));
    // The refused call must not disturb the first download or add a finished signal of its own.
    QCOMPARE(run.finished, QList<bool> { true });
    QVERIFY(!QFile::exists(dir.filePath("b.exe")));
}

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
