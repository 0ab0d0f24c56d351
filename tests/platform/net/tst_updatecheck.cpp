/*
 * Checks how UpdateCheck turns an HTTP answer into Newer, UpToDate or Failed, and that one start()
 * gives one finished signal. Each test runs a loopback server, hands its address and a yes-or-no
 * callback to the check, and reads the result through a signal spy. The spy is made before
 * start(), because a check may finish inside that call.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/Settings.h"
#include "platform/net/UpdateCheck.h"
#include "support/LoopbackHttp.h"

using Result = UpdateCheck::Result;

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void offlineAsksNobody();
    void silentServerTimesOut();
};

void TestUpdateCheck::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Result>("result");
    // These rows put the program's own number at 35: 36 is newer, 35 and 34 are both up to date.
    // Line breaks after the digits and blanks before them are accepted.
    QTest::newRow("newer") << 200 << QByteArray("36\r\n") << Result::Newer;
    QTest::newRow("same") << 200 << QByteArray("35") << Result::UpToDate;
    QTest::newRow("older") << 200 << QByteArray("34") << Result::UpToDate;
    QTest::newRow("leading blank") << 200 << QByteArray(" 36") << Result::Newer;
    QTest::newRow("blanks and a line before") << 200 << QByteArray(" \t\n36") << Result::Newer;
    QTest::newRow("no number") << 200 << QByteArray("abc") << Result::Failed;
    QTest::newRow("error page") << 200 << QByteArray("<html>36</html>") << Result::Failed;
    QTest::newRow("empty") << 200 << QByteArray() << Result::Failed;
    QTest::newRow("no content") << 204 << QByteArray() << Result::Failed;
    // The body is a good 36 here and in the rows below, so the status alone makes them fail.
    QTest::newRow("partial") << 206 << QByteArray("36") << Result::Failed;
    QTest::newRow("unauthorized") << 401 << QByteArray("36") << Result::Failed;
    QTest::newRow("not found") << 404 << QByteArray("36") << Result::Failed;
    QTest::newRow("server error") << 500 << QByteArray("36") << Result::Failed;
}

void TestUpdateCheck::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(Result, result);
    // Declared before the server, whose handler writes to it by reference, so it outlives that
    // handler.
    QByteArray asked;
    LoopbackHttp server([&](const HttpRequest& r) {
        asked = r.path;
        return HttpAnswer::withStatus(status, status == 200 ? "OK" : "Error", body);
    });
    UpdateCheck check({ server.url(), [] { return true; } }, 5000);
    QSignalSpy done(&check, &UpdateCheck::finished);
    check.start();
    QVERIFY(done.wait(5000));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][0].value<Result>(), result);
    QCOMPARE(asked, QByteArray(Settings::UpdateVersionPath));
    // The text is the body as received: "36\r\n" keeps its line break, and "abc" is kept although
    // the result is Failed.
    QCOMPARE(check.versionText(), status == 200 ? QString::fromLatin1(body) : QString());
    QTest::qWait(50);
    QCOMPARE(done.size(), 1);
}

void TestUpdateCheck::offlineAsksNobody()
{
    int requests = 0;
    LoopbackHttp server([&](const HttpRequest&) {
        ++requests;
        return HttpAnswer::ok("99");
    });
    UpdateCheck check({ server.url(), [] { return false; } }, 5000);
    QSignalSpy done(&check, &UpdateCheck::finished);
    check.start();
    // At once, from start().
    QCOMPARE(done.size(), 1);
    QCOMPARE(done[0][0].value<Result>(), Result::Failed);
    QTest::qWait(100);
    QCOMPARE(requests, 0);
}

void TestUpdateCheck::silentServerTimesOut()
{
    LoopbackHttp server([](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok("36");
        a.answerDelayMs = 3000;
        return a;
    });
    // The limit of 300 ms ends well before the 2000 ms wait, and the answer comes only after 3000
    // ms, so the signal caught below cannot stem from the answer.
    UpdateCheck check({ server.url(), [] { return true; } }, 300);
    QSignalSpy done(&check, &UpdateCheck::finished);
    QElapsedTimer clock;
    clock.start();
    check.start();
    QVERIFY(done.wait(2000));
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(done[0][0].value<Result>(), Result::Failed);
    QTest::qWait(50);
    QCOMPARE(done.size(), 1);
}

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
