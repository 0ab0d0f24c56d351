// Opening the main window's record views and finding one subject by code, with
// 100,000 subjects in IDE and Answer.
#include <benchmark/benchmark.h>

#include "BenchFolder.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "data/Database.h"
#include "data/RecordView.h"
#include "services/Registration.h"

namespace {
int kSubjects = 100000; // ASHVEL_BENCH_SUBJECTS overrides (1000000 for the large case)

void fill(QSqlDatabase& db)
{
    QSqlQuery ide(db), ans(db);
    ide.prepare(QStringLiteral(
        "INSERT INTO IDE (Code, FName, LName, Jens, Sen, \"Group\") VALUES (?, 'a', 'b', 'x', '30', 'A')"));
    QString cols = QStringLiteral("Code"), marks = QStringLiteral("?");
    for (int i = 1; i <= 90; ++i) {
        cols += QStringLiteral(", \"%1\"").arg(i);
        marks += QStringLiteral(", '2'");
    }
    ans.prepare(QStringLiteral("INSERT INTO Answer (%1) VALUES (%2)").arg(cols, marks));
    for (int i = 1; i <= kSubjects; ++i) {
        ide.addBindValue(QString::number(i));
        ide.exec();
        ans.addBindValue(QString::number(i));
        ans.exec();
    }
}

BenchFolder& folder()
{
    static BenchFolder f(fill);
    return f;
}
}

static void OpenMainWindowViews(benchmark::State& state)
{
    folder();
    for (auto _ : state) {
        // Each load opens the files anew.
        Database::close();
        RecordView v1(DbFile::Theme, "Theme"), v41(DbFile::Theme, "Theme"), v2(DbFile::Main, "IDE"),
            v3(DbFile::Main, "Answer"), v4(DbFile::Main, "Answer"), v5(DbFile::Main, "IDE"), v6(DbFile::Main, "QU");
        for (RecordView* v : { &v1, &v41, &v2, &v3, &v4, &v5, &v6 })
            v->Refresh();
        // What the load and the menu ask of them.
        benchmark::DoNotOptimize(v2.holdsRow() && v3.holdsRow());
    }
}
BENCHMARK(OpenMainWindowViews)->Unit(benchmark::kMillisecond);

static void FilterOneSubjectByCode(benchmark::State& state)
{
    folder();
    RecordView ide(DbFile::Main, "IDE");
    ide.Refresh();
    int i = 0;
    for (auto _ : state) {
        ide.Filter(QStringLiteral("Code"), QString::number(1 + (i++ * 7919) % kSubjects));
        benchmark::DoNotOptimize(ide.RecordCount());
    }
}
BENCHMARK(FilterOneSubjectByCode)->Unit(benchmark::kMillisecond);

// The registration panel's proposal as it runs on each opening: fresh views on the
// subject tables, the last IDE row and the taken check. Beside it, the bare SQL of the
// last row on the same file.
static void ProposeNextCode(benchmark::State& state)
{
    folder();
    for (auto _ : state)
        benchmark::DoNotOptimize(Registration::ProposeNextCode());
}
BENCHMARK(ProposeNextCode)->Unit(benchmark::kMillisecond);

static void BareLastRowQuery(benchmark::State& state)
{
    folder();
    QSqlQuery q(Database::connection());
    for (auto _ : state) {
        q.exec(QStringLiteral("SELECT Code FROM main.IDE ORDER BY rowid DESC LIMIT 1"));
        benchmark::DoNotOptimize(q.next() && !q.value(0).toString().isEmpty());
    }
}
BENCHMARK(BareLastRowQuery)->Unit(benchmark::kMillisecond);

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
