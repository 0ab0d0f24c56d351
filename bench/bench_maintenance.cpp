// The backup of a 100 MB database (DBAshvel.mdb and ThemeB.skn together) beside cp +
// sync of the same two files and the sqlite3 shell's .backup of them, and a 100 MB
// download from a loopback server beside curl of the same address, in one run on the
// real disk (the build folder). The backup syncs its copies before the renames, as
// "cp+sync" does, and checks both copies (quick_check) before they replace anything;
// plain cp, which leaves its copies in the page cache, is printed too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/net/Downloader.h"
#include "core/ProgramFolder.h"
#include "data/ProgramFolderSetup.h"
#include "services/Backup.h"
#include "support/LoopbackHttp.h"

namespace {
constexpr qint64 kSize = 100 * 1024 * 1024;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-maint-XXXXXX"));
    return dir;
}

// A program folder on the real disk whose two files hold 100 MB together: item texts
// in DBAshvel.mdb, saved interpretations in ThemeB.skn.
QString Folder()
{
    static QString folder;
    if (!folder.isEmpty())
        return folder;
    folder = Dir().path();
    ProgramFolderSetup::layOutProgramFolder(folder);
    const auto fill = [&](const QString& file, const QString& sql, qint64 bytes) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(QDir(folder).filePath(file));
            db.open();
            QSqlQuery(db).exec(sql.arg(bytes / 2100));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    };
    fill(QStringLiteral("DBAshvel.mdb"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO QU (ID, QUs) SELECT i, hex(randomblob(1000)) FROM n"),
        kSize * 4 / 5);
    fill(QStringLiteral("ThemeB.skn"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO TIDE (Code, Tafsir) SELECT i, hex(randomblob(1000)) FROM n"),
        kSize / 5);
    ProgramFolder::setPath(folder);
    Backup::ensureBackFolder(folder, nullptr);
    return folder;
}

QString Live(const char* name) { return QDir(Folder()).filePath(QLatin1String(name)); }
QString Out(const char* name) { return QDir(Backup::backFolder(Folder())).filePath(QLatin1String(name)); }
qint64 PairSize() { return QFile(Live("DBAshvel.mdb")).size() + QFile(Live("ThemeB.skn")).size(); }

void Run(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    p.waitForFinished(-1);
}

void BM_Backup(benchmark::State& state)
{
    const QString dst = Out("backup.mdbB");
    for (auto _ : state) {
        QFile::remove(dst);
        QFile::remove(Backup::companionPath(dst));
        QString error;
        if (!Backup::backup(Folder(), dst, &error, [] { QCoreApplication::processEvents(); }))
            state.SkipWithError(qPrintable(error));
    }
    state.SetBytesProcessed(state.iterations() * PairSize());
}

void BM_Cp(benchmark::State& state)
{
    const QString dst = Out("cp.mdbB");
    for (auto _ : state) {
        QFile::remove(dst);
        QFile::remove(dst + QStringLiteral(".skn"));
        Run(QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$2\" && cp \"$1\" \"$2.skn\""), Live("DBAshvel.mdb"),
                Live("ThemeB.skn"), dst });
    }
    state.SetBytesProcessed(state.iterations() * PairSize());
}

void BM_CpSync(benchmark::State& state)
{
    const QString dst = Out("cp.mdbB");
    for (auto _ : state) {
        QFile::remove(dst);
        QFile::remove(dst + QStringLiteral(".skn"));
        Run(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("cp \"$0\" \"$2\" && cp \"$1\" \"$2.skn\" && sync \"$2\" \"$2.skn\""),
                Live("DBAshvel.mdb"), Live("ThemeB.skn"), dst });
    }
    state.SetBytesProcessed(state.iterations() * PairSize());
}

// The backup and cp + sync taken turn about, so a disk shared with other work weighs
// on both alike; "speed" is the backup's speed as a share of cp + sync's, of the
// median turns.
void BM_BackupBesideCpSync(benchmark::State& state)
{
    const QString dst = Out("turn.mdbB"), cp = Out("turn-cp.mdbB");
    std::vector<double> backups, cps;
    for (auto _ : state) {
        for (const QString& f : { dst, Backup::companionPath(dst), cp, Backup::companionPath(cp) })
            QFile::remove(f);
        Run(QStringLiteral("sync"), {}); // the removals' own writes, charged to neither
        QElapsedTimer t;
        t.start();
        Run(QStringLiteral("sh"),
            { QStringLiteral("-c"),
                QStringLiteral("cp \"$0\" \"$2\" && cp \"$1\" \"$2.skn\" && sync \"$2\" \"$2.skn\""),
                Live("DBAshvel.mdb"), Live("ThemeB.skn"), cp });
        cps.push_back(t.nsecsElapsed() / 1e9);
        Run(QStringLiteral("sync"), {});
        t.restart();
        QString error;
        if (!Backup::backup(Folder(), dst, &error, [] { QCoreApplication::processEvents(); }))
            state.SkipWithError(qPrintable(error));
        const double b = t.nsecsElapsed() / 1e9;
        backups.push_back(b);
        state.SetIterationTime(b);
    }
    // Medians: a stall of the shared disk in one turn says nothing of either.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["backup_median_ms"] = 1000 * median(backups);
    state.counters["cp_sync_median_ms"] = 1000 * median(cps);
    state.counters["speed"] = median(cps) / median(backups);
    state.SetBytesProcessed(state.iterations() * PairSize());
}

// The sqlite3 shell's .backup of both files on one connection (it syncs its copies).
void BM_SqliteShellBackup(benchmark::State& state)
{
    const QString dst = Out("shell.mdbB");
    const QByteArray script
        = ".backup main '" + QFile::encodeName(dst) + "'\n.backup themeb '" + QFile::encodeName(dst) + ".skn'\n";
    for (auto _ : state) {
        QFile::remove(dst);
        QFile::remove(dst + QStringLiteral(".skn"));
        Run(QStringLiteral("sqlite3"),
            { QStringLiteral("-cmd"), QStringLiteral("ATTACH '%1' AS themeb").arg(Live("ThemeB.skn")),
                Live("DBAshvel.mdb") },
            script);
    }
    state.SetBytesProcessed(state.iterations() * PairSize());
}

LoopbackHttp& Server()
{
    static QByteArray body = [] {
        QByteArray b(kSize, Qt::Uninitialized);
        for (qint64 i = 0; i < kSize; ++i)
            b[i] = char(i * 131 + (i >> 12));
        return b;
    }();
    static LoopbackHttp server([](const HttpRequest&) {
        HttpAnswer a = HttpAnswer::ok(body);
        a.honorRange = true;
        return a;
    });
    return server;
}

void BM_Download(benchmark::State& state)
{
    const QUrl url = Server().url(QStringLiteral("/Soft/Ashvel/3/setup-Ashvel-3.exe"));
    const QString dst = Dir().filePath(QStringLiteral("setup-Ashvel-3.exe"));
    for (auto _ : state) {
        Downloader d;
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&d, &Downloader::finished, &loop, [&](bool complete) {
            ok = complete;
            loop.quit();
        });
        d.DownloadFile(url, dst);
        loop.exec();
        if (!ok)
            state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}

void BM_Curl(benchmark::State& state)
{
    const QUrl url = Server().url(QStringLiteral("/Soft/Ashvel/3/setup-Ashvel-3.exe"));
    const QString dst = Dir().filePath(QStringLiteral("curl.exe"));
    for (auto _ : state)
        Run(QStringLiteral("curl"), { QStringLiteral("-s"), QStringLiteral("-o"), dst, url.toString() });
    state.SetBytesProcessed(state.iterations() * kSize);
}
}

BENCHMARK(BM_BackupBesideCpSync)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_CpSync)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_SqliteShellBackup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Download)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Curl)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
