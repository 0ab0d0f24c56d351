// Opening a profile window and redrawing it when it becomes active again, for a
// scored subject in a program folder on the disk. Beside each figure: the same
// SELECTs in a plain loop, and painting an empty image of the window's size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/IdentityLine.h"
#include "core/ProfileInput.h"
#include "core/ProgramFolder.h"
#include "data/Database.h"
#include "data/ProgramFolderSetup.h"
#include "services/ScoringRun.h"
#include "ui/profiles/FrmNemudar.h"
#include "ui/profiles/FrmNemudar1.h"
#include "ui/profiles/FrmNemudarzooj.h"

using namespace Qt::StringLiterals;

namespace {
// A program folder beside the benchmark (on the disk, not in memory) with two scored subjects.
struct Folder {
    QTemporaryDir dir { QDir::currentPath() + u"/ashvel-bench-XXXXXX"_s };
    Folder()
    {
        ProgramFolderSetup::layOutProgramFolder(dir.path());
        Database::close();
        ProgramFolder::setPath(dir.path());
        QSqlDatabase db = Database::connection();
        for (const QString& code : { u"1"_s, u"2"_s }) {
            QSqlQuery ide(db);
            ide.prepare(u"INSERT INTO IDE (Code, FName, LName, Jens, Sen, Taahol, Tahsil, \"Group\") "
                        "VALUES (?, 'a', 'b', ?, '30', 'm', 'e', 'A')"_s);
            ide.addBindValue(code);
            ide.addBindValue(u"مرد"_s);
            ide.exec();
            QString cols = u"Code"_s, marks = u"?"_s;
            for (int i = 1; i <= 90; ++i) {
                cols += u", \"%1\""_s.arg(i);
                marks += u", ?"_s;
            }
            QSqlQuery ans(db);
            ans.prepare(u"INSERT INTO Answer (%1) VALUES (%2)"_s.arg(cols, marks));
            ans.addBindValue(code);
            for (int i = 1; i <= 90; ++i)
                ans.addBindValue(QString::number((i * 7 + code.toInt()) % 5));
            ans.exec();
        }
        ScoringRun run;
        for (const QString& code : { u"1"_s, u"2"_s }) {
            ScoringOutcome out;
            QString error;
            run.ScoreSubject(code, &out, &error);
            ProfileInput in;
            in.code = code;
            in.identity = out.identity;
            in.identityLine = IdentityLine(out.identity);
            const RawResults& r = out.raw;
            for (int i = 0; i < 9; ++i)
                in.raw[size_t(i)] = r.means[size_t(i)];
            in.raw[9] = r.gsi;
            in.raw[10] = r.psdi;
            in.raw[11] = r.pst;
            in.sex = out.identity.sex;
            in.age = out.identity.age;
            inputs.append(in);
            pair.append(PairSubject { code, in.identityLine, out.identity, out.raw });
        }
    }
    QList<ProfileInput> inputs;
    QList<PairSubject> pair;
};

Folder* g_folder = nullptr;

template <typename W> W* make()
{
    if constexpr (std::is_same_v<W, FrmNemudarzooj>)
        return new W(PairProfileInput { g_folder->pair[0], g_folder->pair[1] });
    else
        return new W(g_folder->inputs[0]);
}

// Opening: the window is made, shown, reads its rows as its activation does, and
// paints the whole window into a picture.
template <typename W> void BM_Open(benchmark::State& state)
{
    for (auto _ : state) {
        W* w = make<W>();
        w->show();
        w->refresh();
        benchmark::DoNotOptimize(w->grab());
        delete w;
    }
}

// Becoming active again: the rows read anew and the window painted.
template <typename W> void BM_Reactivate(benchmark::State& state)
{
    std::unique_ptr<W> w(make<W>());
    w->show();
    for (auto _ : state) {
        w->refresh();
        benchmark::DoNotOptimize(w->grab());
    }
}

// Reference: the SELECTs the raw and norm windows make, in a plain loop.
void BM_BareSelects(benchmark::State& state)
{
    QSqlDatabase db = Database::connection();
    const QStringList tables = { u"main.IDE"_s, u"themeb.TIDE"_s, u"themeb.RIDE"_s, u"themeb.SUMIDE"_s };
    for (auto _ : state) {
        for (const QString& t : tables) {
            QSqlQuery q(db);
            q.prepare(u"SELECT * FROM %1 WHERE Code = ? ORDER BY rowid LIMIT 1"_s.arg(t));
            q.addBindValue(u"1"_s);
            q.exec();
            q.next();
            benchmark::DoNotOptimize(q.value(0));
        }
    }
}

// Reference: an empty picture of the raw window's size painted white.
void BM_BareEmptyPaint(benchmark::State& state)
{
    for (auto _ : state) {
        QImage image(884, 629, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}
}

BENCHMARK(BM_Open<FrmNemudar1>)->Name("OpenRawProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reactivate<FrmNemudar1>)->Name("ReactivateRawProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<FrmNemudar>)->Name("OpenNormProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reactivate<FrmNemudar>)->Name("ReactivateNormProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open<FrmNemudarzooj>)->Name("OpenPairProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reactivate<FrmNemudarzooj>)->Name("ReactivatePairProfile")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelects)->Name("Reference_BareSelects")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEmptyPaint)->Name("Reference_EmptyImagePaint")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    Folder folder;
    g_folder = &folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    return 0;
}
