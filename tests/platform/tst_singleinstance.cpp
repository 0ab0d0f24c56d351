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

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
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
