#pragma once
// The kill tests' other half: this test program started again as a child that does one
// piece of work with every durable step told ("step <n> <what>", see DurableSteps.h)
// and is killed at the step it is handed.
#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

struct StepRun {
    bool finished = false; // within the time given, killed or not
    bool killed = false;
    QStringList steps; // what each step was, in order
    QString output;
};

inline StepRun RunStepChild(const QStringList& arguments)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(arguments);
    child.start();
    StepRun r;
    r.finished = child.waitForFinished(60000);
    r.output = QString::fromLocal8Bit(child.readAllStandardOutput());
    r.killed = child.exitStatus() == QProcess::CrashExit;
    for (const QString& line : r.output.split(u'\n'))
        if (line.startsWith(QLatin1String("step ")))
            r.steps << line.section(u' ', 2);
    return r;
}
