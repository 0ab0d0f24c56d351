// Scoring stored subjects one after another through the scoring window's own run
// (ScoringRun::ScoreSubject, without the window): 100,000 subjects, each one
// transaction across DBAshvel.mdb and ThemeB.skn.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <random>

#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "core/ProgramFolder.h"
#include "services/ScoringRun.h"

namespace {
int kSubjects = 100000; // ASHVEL_BENCH_SUBJECTS overrides, for a quick look

// One big transaction of INSERTs: IDE and Answer rows with random answers.
void fill(const QString& folder, int subjects)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(folder + QStringLiteral("/DBAshvel.mdb"));
        db.open();
        db.transaction();
        QSqlQuery ide(db), ans(db);
        ide.prepare(QStringLiteral("INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\") "
                                   "VALUES (?, 'a', 'b', ?, ?, 'm', 'e', 'A')"));
        QString cols = QStringLiteral("Code"), marks = QStringLiteral("?");
        for (int i = 1; i <= 90; ++i) {
            cols += QStringLiteral(", \"%1\"").arg(i);
            marks += QStringLiteral(", ?");
        }
        ans.prepare(QStringLiteral("INSERT INTO Answer (%1) VALUES (%2)").arg(cols, marks));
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
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

struct Folder {
    QTemporaryDir dir;
    explicit Folder(const QString& base, int subjects)
        : dir(base + QStringLiteral("/ashvel-bench-XXXXXX"))
    {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        fill(dir.path(), subjects);
    }
    void use()
    {
        Database::close();
        ProgramFolder::setPath(dir.path());
    }
};

// tmpfs when there is one: the figure is then the program's own work, not the disk's fsync.
QString fastBase() { return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath(); }

void scoreAll(benchmark::State& state, Folder& folder, int subjects)
{
    folder.use();
    ScoringRun run;
    ScoringOutcome out;
    QString error;
    for (auto _ : state) {
        for (int s = 1; s <= subjects; ++s) {
            if (!run.ScoreSubject(QString::number(s), &out, &error)) {
                state.SkipWithError(qPrintable(error));
                return;
            }
        }
    }
    state.counters["subjects_per_second"]
        = benchmark::Counter(double(subjects) * double(state.iterations()), benchmark::Counter::kIsRate);
}

Folder& memoryFolder()
{
    static Folder f(fastBase(), kSubjects);
    return f;
}
}

// The first scoring of each subject also makes its TIDE, RIDE and SUMIDE rows.
static void FirstScoring100k(benchmark::State& state) { scoreAll(state, memoryFolder(), kSubjects); }
BENCHMARK(FirstScoring100k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Scoring them all again: every result overwritten, no row added.
static void Rescoring100k(benchmark::State& state) { scoreAll(state, memoryFolder(), kSubjects); }
BENCHMARK(Rescoring100k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The same on the ordinary temporary folder (a disk: each commit waits for fsync), fewer subjects.
static void RescoringOnDisk2k(benchmark::State& state)
{
    static Folder f(QDir::tempPath(), 2000);
    f.use();
    {
        // The first pass makes the rows, outside the measurement.
        ScoringRun run;
        ScoringOutcome out;
        for (int s = 1; s <= 2000; ++s)
            run.ScoreSubject(QString::number(s), &out, nullptr);
    }
    scoreAll(state, f, 2000);
}
BENCHMARK(RescoringOnDisk2k)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIntValue("ASHVEL_BENCH_SUBJECTS") > 0)
        kSubjects = qEnvironmentVariableIntValue("ASHVEL_BENCH_SUBJECTS");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
