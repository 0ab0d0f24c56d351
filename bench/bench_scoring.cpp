// Scoring stored subjects one after another through the scoring window's own run
// (ScoringRun::ScoreSubject, without the window), each one transaction across
// DBAshvel.mdb and ThemeB.skn. Before every pass the stored answers are changed, so
// each pass really rewrites the results. Beside each pass a bare loop runs the same
// per-subject transaction (the same reads and the same four UPDATEs, prepared once,
// values computed in a few lines) on the same files and connection, so with the same
// journal and sync settings: the program's figure is read against it.
// Two places: tmpfs (/dev/shm, the program's own work) and the real disk beside the
// benchmark program (each commit waits for the disk).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <random>

#include <time.h>

#include "BenchFolder.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "services/ScoringRun.h"

namespace {
int kSubjects = 100000; // ASHVEL_BENCH_SUBJECTS overrides, for a quick look
int kDiskSubjects = 1000; // ASHVEL_BENCH_DISK_SUBJECTS overrides

QString answerColumns()
{
    QString cols;
    for (int i = 1; i <= 90; ++i)
        cols += QStringLiteral(", \"%1\"").arg(i);
    return cols;
}

// One big transaction of INSERTs: IDE and Answer rows with random answers.
void fill(const QString& folder, int subjects)
{
    FillMainFile(folder, [subjects](QSqlDatabase& db) {
        QSqlQuery ide(db), ans(db);
        ide.prepare(QStringLiteral("INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\") "
                                   "VALUES (?, 'a', 'b', ?, ?, 'm', 'e', 'A')"));
        QString marks = QStringLiteral("?");
        for (int i = 1; i <= 90; ++i)
            marks += QStringLiteral(", ?");
        ans.prepare(QStringLiteral("INSERT INTO Answer (Code%1) VALUES (%2)").arg(answerColumns(), marks));
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> pick(-1, 4);
        const QString male = QString::fromUtf16(u"\u0645\u0631\u062F"), female = QString::fromUtf16(u"\u0632\u0646");
        for (int s = 1; s <= subjects; ++s) {
            const QString code = QString::number(s);
            ide.addBindValue(code);
            ide.addBindValue(s % 2 ? male : female);
            ide.addBindValue(QString::number(15 + s % 50));
            ide.exec();
            ans.addBindValue(code);
            for (int i = 1; i <= 90; ++i) {
                const int v = pick(rng);
                ans.addBindValue(v < 0 ? QString() : QString::number(v));
            }
            ans.exec();
        }
    });
}

// New answers for every subject (outside any measurement): a shift of each stored
// answer, so every scale's results change.
void changeAnswers()
{
    QSqlQuery q(Database::connection());
    QStringList sets;
    for (int i = 1; i <= 90; ++i)
        sets << QStringLiteral(
            "\"%1\" = CASE WHEN \"%1\" = '' THEN '0' ELSE CAST((\"%1\" + 1 + (%1 % 2)) % 5 AS TEXT) END")
                    .arg(i);
    q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!q.exec(QStringLiteral("UPDATE main.Answer SET ") + sets.join(u',')))
        qFatal("changing the answers failed: %s", qPrintable(q.lastError().text()));
    q.exec(QStringLiteral("COMMIT"));
}

struct Folder {
    QTemporaryDir dir;
    int subjects;
    Folder(const QString& base, int n)
        : dir(base + QStringLiteral("/ashvel-bench-XXXXXX"))
        , subjects(n)
    {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        fill(dir.path(), n);
        use();
        // The first scoring makes every subject's result rows; the passes then rewrite them.
        ScoringRun run;
        ScoringOutcome out;
        for (int s = 1; s <= n; ++s)
            run.ScoreSubject(QString::number(s), &out, nullptr);
    }
    void use()
    {
        Database::close();
        ProgramFolder::setPath(dir.path());
    }
};

Folder& memoryFolder()
{
    static Folder f(
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath(), kSubjects);
    return f;
}

Folder& diskFolder()
{
    static Folder f(QCoreApplication::applicationDirPath(), kDiskSubjects);
    return f;
}

// CPU seconds of this thread, user and system: what the program itself spends,
// whatever the disk makes it wait.
double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void report(benchmark::State& state, int subjects, double cpuSeconds)
{
    const double n = double(subjects) * double(state.iterations());
    state.counters["subjects_per_second"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["cpu_us_per_subject"] = benchmark::Counter(cpuSeconds * 1e6 / n);
}

void programPass(benchmark::State& state, Folder& folder)
{
    folder.use();
    changeAnswers();
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    const double cpu = threadCpuSeconds();
    for (auto _ : state) {
        for (int s = 1; s <= folder.subjects; ++s) {
            if (!run.ScoreSubject(QString::number(s), &out, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
    }
    report(state, folder.subjects, threadCpuSeconds() - cpu);
}

// The same transaction per subject as the program's: the subject's IDE row, its
// Answer row and three result rows found by code, the 90 answers read, then IDE,
// TIDE, RIDE and SUMIDE updated by rowid and the whole committed.
void barePass(benchmark::State& state, Folder& folder)
{
    folder.use();
    changeAnswers();
    QSqlDatabase db = Database::connection();
    auto prepared = [&](const QString& sql) {
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q->lastError().text()));
        return q;
    };
    auto byCode = [&](const char* table) {
        return prepared(
            QStringLiteral("SELECT rowid FROM %1 WHERE \"Code\" = ? ORDER BY rowid LIMIT 1").arg(QLatin1String(table)));
    };
    auto update = [&](const char* table, const QStringList& fields) {
        QStringList sets;
        for (const QString& f : fields)
            sets << QStringLiteral("\"%1\" = ?").arg(f);
        return prepared(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(QLatin1String(table), sets.join(u',')));
    };
    const QStringList scales { "SOM", "OC", "INT", "DEP", "ANX", "HOS", "PHOB", "PAR", "PYS" };
    auto begin = prepared(QStringLiteral("BEGIN IMMEDIATE")), commit = prepared(QStringLiteral("COMMIT"));
    auto ideRow = prepared(
        QStringLiteral("SELECT rowid, Code, Jens, Sen FROM main.IDE WHERE \"Code\" = ? ORDER BY rowid LIMIT 1"));
    auto answerRow = byCode("main.Answer"), tideRow = byCode("themeb.TIDE"), rideRow = byCode("themeb.RIDE"),
         sumRow = byCode("themeb.SUMIDE");
    auto answers = prepared(QStringLiteral("SELECT Code%1 FROM main.Answer WHERE rowid = ?").arg(answerColumns()));
    auto setIde = update("main.IDE", scales + QStringList { "GSI", "PST", "PSDI", "Other" });
    auto setTide = update("themeb.TIDE", scales + QStringList { "GSI", "PST", "PSDI", "Bedoon" });
    auto setRide = update("themeb.RIDE", scales), setSum = update("themeb.SUMIDE", scales);
    auto rowOf = [](QSqlQuery* q, const QString& code) {
        q->bindValue(0, code);
        q->exec();
        const qint64 r = q->next() ? q->value(0).toLongLong() : -1;
        q->finish();
        return r;
    };
    const double cpu = threadCpuSeconds();
    for (auto _ : state) {
        for (int s = 1; s <= folder.subjects; ++s) {
            const QString code = QString::number(s);
            begin->exec();
            const qint64 ide = rowOf(ideRow.get(), code);
            const qint64 rows[] = { rowOf(answerRow.get(), code), rowOf(tideRow.get(), code),
                rowOf(rideRow.get(), code), rowOf(sumRow.get(), code) };
            answers->bindValue(0, rows[0]);
            answers->exec();
            int sum = 0, blank = 0;
            if (answers->next()) {
                for (int i = 1; i <= 90; ++i) {
                    const QString a = answers->value(i).toString();
                    blank += a.isEmpty();
                    sum += a.toInt();
                }
            }
            answers->finish();
            // Values of the same kind as the program's: short decimal texts.
            const QString mean = QString::number(sum / 90.0, 'f', 2), count = QString::number(blank);
            for (QSqlQuery* q : { setIde.get(), setTide.get() }) {
                for (int i = 0; i < 13; ++i)
                    q->bindValue(i, mean);
                q->bindValue(13, q == setIde.get() ? ide : rows[1]);
                q->exec();
            }
            for (int k = 0; k < 2; ++k) {
                QSqlQuery* q = k ? setSum.get() : setRide.get();
                for (int i = 0; i < 9; ++i)
                    q->bindValue(i, count);
                q->bindValue(9, rows[2 + k]);
                q->exec();
            }
            if (!commit->exec()) {
                state.SkipWithError(qPrintable(commit->lastError().text()));
                return;
            }
        }
    }
    report(state, folder.subjects, threadCpuSeconds() - cpu);
}
}

static void Rescoring_Tmpfs_Program(benchmark::State& state) { programPass(state, memoryFolder()); }
static void Rescoring_Tmpfs_BareLoop(benchmark::State& state) { barePass(state, memoryFolder()); }
static void Rescoring_Disk_Program(benchmark::State& state) { programPass(state, diskFolder()); }
static void Rescoring_Disk_BareLoop(benchmark::State& state) { barePass(state, diskFolder()); }
BENCHMARK(Rescoring_Tmpfs_Program)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Rescoring_Tmpfs_BareLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Rescoring_Disk_Program)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(Rescoring_Disk_BareLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("ASHVEL_BENCH_SUBJECTS") > 0)
        kSubjects = qEnvironmentVariableIntValue("ASHVEL_BENCH_SUBJECTS");
    if (qEnvironmentVariableIntValue("ASHVEL_BENCH_DISK_SUBJECTS") > 0)
        kDiskSubjects = qEnvironmentVariableIntValue("ASHVEL_BENCH_DISK_SUBJECTS");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
