// The backup copy of a 100 MB database beside cp of the same file, and a 100 MB
// download from a loopback server beside curl of the same address, in one run on
// the real disk (the build folder). cp leaves its file in the page cache; the
// backup syncs its copy before the rename, so "cp+sync" is printed as well.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/net/Downloader.h"
#include "services/Backup.h"
#include "support/LoopbackHttp.h"

namespace {
constexpr qint64 kSize = 100 * 1024 * 1024;

QTemporaryDir& Dir()
{
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-maint-XXXXXX"));
    return dir;
}

QString Source()
{
    static QString path;
    if (!path.isEmpty())
        return path;
    path = Dir().filePath(QStringLiteral("DBAshvel.mdb"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE QU (ID TEXT, QUs TEXT)"));
        q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO QU SELECT i, hex(randomblob(1000)) FROM n")
                   .arg(kSize / 2100));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return path;
}

void Run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(-1);
}

void BM_BackupCopy(benchmark::State& state)
{
    const QString src = Source(), dst = Dir().filePath(QStringLiteral("backup.mdbB"));
    for (auto _ : state) {
        QFile::remove(dst);
        QString error;
        if (!Backup::CopyDatabase(src, dst, &error, [] { QCoreApplication::processEvents(); }))
            state.SkipWithError(qPrintable(error));
    }
    state.SetBytesProcessed(state.iterations() * QFile(src).size());
}

void BM_Cp(benchmark::State& state)
{
    const QString src = Source(), dst = Dir().filePath(QStringLiteral("cp.mdbB"));
    for (auto _ : state) {
        QFile::remove(dst);
        Run(QStringLiteral("cp"), { src, dst });
    }
    state.SetBytesProcessed(state.iterations() * QFile(src).size());
}

void BM_CpSync(benchmark::State& state)
{
    const QString src = Source(), dst = Dir().filePath(QStringLiteral("cp.mdbB"));
    for (auto _ : state) {
        QFile::remove(dst);
        Run(QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync \"$1\""), src, dst });
    }
    state.SetBytesProcessed(state.iterations() * QFile(src).size());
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

BENCHMARK(BM_BackupCopy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_Cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CpSync)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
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
