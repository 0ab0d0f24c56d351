#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdio>

#include "core/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceRefused();
    void noLockToBeHadIsNotHeld();
};

void TestSingleInstance::secondInstanceRefused()
{
    if (qEnvironmentVariableIsSet("ASHVEL_HOLD_LOCK"))
        return;
    TestFolder folder;
    // Another process of the program on the same folder holds the lock.
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASHVEL_HOLD_LOCK", folder.path());
    holder.setProcessEnvironment(env);
    holder.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(holder.waitForReadyRead(10000));
    QVERIFY(SingleInstance::anotherIsRunning());
    holder.kill();
    holder.waitForFinished();
    // Once that copy is gone the lock is free again.
    QVERIFY(!SingleInstance::anotherIsRunning());
    QVERIFY(!SingleInstance::anotherIsRunning());
}

void TestSingleInstance::noLockToBeHadIsNotHeld()
{
    TestFolder folder;
    // The lock's file cannot be made where the temporary "folder" is a file.
    const QString notAFolder = folder.path() + QStringLiteral("/not-a-folder");
    QFile f(notAFolder);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ASHVEL_PROBE_LOCK", folder.path());
    env.insert("TMPDIR", notAFolder);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("running=0 held=0"));
    // Where it can be made, the first copy holds it.
    env.remove("TMPDIR");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("running=0 held=1"));
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString probe = qEnvironmentVariable("ASHVEL_PROBE_LOCK");
    if (!probe.isEmpty()) {
        ProgramFolder::setPath(probe);
        const bool running = SingleInstance::anotherIsRunning();
        std::printf("running=%d held=%d\n", int(running), int(SingleInstance::held()));
        return 0;
    }
    const QString hold = qEnvironmentVariable("ASHVEL_HOLD_LOCK");
    if (!hold.isEmpty()) {
        ProgramFolder::setPath(hold);
        if (SingleInstance::anotherIsRunning())
            return 3;
        std::printf("locked\n");
        std::fflush(stdout);
        QThread::sleep(30);
        return 0;
    }
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_singleinstance.moc"
