// What a user waits for in the subject file and at registration, with 1,000, 100,000
// and 1,000,000 subjects, each beside a bare reference measured in the same run:
// - the subject file from its creation to its grid's first paint on screen (the
//   window exposed, the grid painted and the backing store flushed), beside a bare
//   QTableView on a trivial model shown the same way, and beside the bounded SQL of
//   the first page in a plain loop;
// - one Ctrl+End in the grid to its last row painted, beside the count and the last
//   page's statement in a plain loop;
// - registration's new row (the panel's pending row, then the IDE and Answer rows
//   written in one transaction), beside the same two INSERTs in a plain loop.
// The folders are made in the working directory (run it from the build folder on
// /work, the real disk) and kept; the connection stays open, as the program's does.
#include <benchmark/benchmark.h>

#include "BenchFolder.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

#include "data/Database.h"
#include "data/RecordView.h"
#include "data/Tables.h"
#include "platform/Fonts.h"
#include "services/Registration.h"
#include "ui/registry/FrmCode.h"

namespace {
void fill(QSqlDatabase& db, int subjects)
{
    QSqlQuery ide(db), answer(db);
    ide.prepare(QStringLiteral("INSERT INTO IDE (Code, FName, LName, \"Group\", Sen, Jens, SOM, PST) "
                               "VALUES (?, ?, ?, ?, '30', 'x', '1.25', '61')"));
    answer.prepare(QStringLiteral("INSERT INTO Answer (Code) VALUES (?)"));
    const QStringList surnames { QStringLiteral("احمدي"), QStringLiteral("کريمي"), QStringLiteral("رضايي"),
        QStringLiteral("O'Neil"), QStringLiteral("محمدي") };
    for (int i = 1; i <= subjects; ++i) {
        // Registered out of their codes' text order, so the list must be ordered.
        const QString code = QString::number(qint64(i) * 7919 % subjects + 1);
        ide.addBindValue(code);
        ide.addBindValue(QStringLiteral("نام %1").arg(i % 1000));
        ide.addBindValue(surnames[i % surnames.size()]);
        ide.addBindValue(QString(QChar(u'A' + i % 7)));
        ide.exec();
        answer.addBindValue(code);
        answer.exec();
    }
}

// One folder per size in the working directory, filled on the first run and kept
// for the next ones (registration adds its rows to it).
void useFolder(int subjects)
{
    static int current = -1;
    if (current == subjects)
        return;
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench-subjects-%1").arg(subjects));
    const QString filled = path + QStringLiteral("/filled");
    if (!QFile::exists(filled)) {
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        ProgramFolderSetup::layOutProgramFolder(path);
        FillMainFile(path, [subjects](QSqlDatabase& db) { fill(db, subjects); });
        QFile marker(filled);
        marker.open(QIODevice::WriteOnly);
    }
    Database::close();
    ProgramFolder::setPath(path);
    current = subjects;
}

// Runs the event loop until `watched` has painted and the paint has been flushed
// (a zero timer posted from the paint runs after the flush that follows it).
class PaintWait : public QObject {
public:
    explicit PaintWait(QWidget* watched) { watched->installEventFilter(this); }
    void wait()
    {
        if (!m_flushed)
            m_loop.exec();
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [this] {
                m_flushed = true;
                m_loop.quit();
            });
        }
        return false;
    }

private:
    QEventLoop m_loop;
    bool m_painted = false, m_flushed = false;
};

double seconds(QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

class TrivialModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return 128; }
    int columnCount(const QModelIndex& = {}) const override { return 4; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return index.column() == 0 ? QVariant(QString::number(index.row() + 1)) : QVariant(QStringLiteral("احمدي"));
    }
};
}

// A new subject file, loaded and shown until its grid is painted; null when it did not load.
static FrmCode* shownSubjectFile(benchmark::State& state)
{
    auto* w = new FrmCode;
    PaintWait painted(w->DataGrid1->viewport());
    if (!w->load()) {
        state.SkipWithError("load failed");
        delete w;
        return nullptr;
    }
    w->show();
    painted.wait();
    return w;
}

static void SubjectFileToFirstPaint(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        FrmCode* w = shownSubjectFile(state);
        if (!w)
            return;
        state.SetIterationTime(seconds(t));
        state.counters["rows_listed"] = w->DataGrid1->model()->rowCount();
        delete w;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SubjectFileToFirstPaint)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers), up(QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(w, &down);
    QCoreApplication::sendEvent(w, &up);
}

// The grid shown (a new window each time, so no page is kept from before), then one
// Ctrl+End to its last row, until that is painted.
static void SubjectFileCtrlEnd(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    for (auto _ : state) {
        FrmCode* w = shownSubjectFile(state);
        if (!w)
            return;
        w->DataGrid1->setFocus();
        QElapsedTimer t;
        t.start();
        PaintWait painted(w->DataGrid1->viewport());
        press(w->DataGrid1, Qt::Key_End, Qt::ControlModifier);
        painted.wait();
        state.SetIterationTime(seconds(t));
        if (w->DataGrid1->currentIndex().row() != w->DataGrid1->model()->rowCount() - 1)
            state.SkipWithError("not at the last row");
        delete w;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(SubjectFileCtrlEnd)->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A top-level QTableView on a model of constant texts, with the grid's font and
// row height, shown and waited for the same way.
static void BareTableViewToFirstPaint(benchmark::State& state)
{
    TrivialModel model;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto* view = new QTableView;
        view->setModel(&model);
        view->setFont(QFont(QStringLiteral("B Nazanin"), 12, QFont::Bold));
        view->verticalHeader()->setDefaultSectionSize(30);
        view->resize(417, 449);
        PaintWait painted(view->viewport());
        view->show();
        painted.wait();
        state.SetIterationTime(seconds(t));
        delete view;
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BareTableViewToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first page's statement in a plain loop on a connection of its own.
static void BareFirstPageSql(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(ProgramFolder::filePath(QStringLiteral("DBAshvel.mdb")));
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT rowid, Code, FName, LName, \"Group\", Code IS NULL FROM IDE "
                                 "ORDER BY Code, rowid LIMIT 128"));
        for (auto _ : state) {
            q.exec();
            int n = 0;
            while (q.next())
                n += int(q.value(1).toString().size() + q.value(3).toString().size());
            benchmark::DoNotOptimize(n);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}
BENCHMARK(BareFirstPageSql)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What the list's count and its last page cost as plain statements: count(*), and
// the last page read from the end of the Code order.
static void BareCountAndLastPageSql(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(ProgramFolder::filePath(QStringLiteral("DBAshvel.mdb")));
        db.open();
        QSqlQuery count(db), last(db);
        count.setForwardOnly(true);
        last.setForwardOnly(true);
        count.prepare(QStringLiteral("SELECT count(*) FROM IDE"));
        last.prepare(QStringLiteral("SELECT rowid, Code, FName, LName, \"Group\", Code IS NULL FROM IDE "
                                    "ORDER BY Code DESC, rowid DESC LIMIT 128"));
        for (auto _ : state) {
            count.exec();
            count.next();
            benchmark::DoNotOptimize(count.value(0).toInt());
            last.exec();
            int chars = 0;
            while (last.next())
                chars += int(last.value(1).toString().size() + last.value(3).toString().size());
            benchmark::DoNotOptimize(chars);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}
BENCHMARK(BareCountAndLastPageSql)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The panel's new row as registration makes it: the pending IDE row (AddNew on the
// panel's view), its fields, then Commit of the IDE and Answer rows in one
// transaction. The code proposal and the taken check are timed on their own.
static void RegistrationNewRow(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    RecordView ide(DbFile::Main, Tables::IDE::name), answer(DbFile::Main, Tables::Answer::name);
    ide.Refresh();
    answer.Refresh();
    qint64 next = 10000000;
    for (auto _ : state) {
        const QString code = QString::number(next++);
        ide.AddNew();
        ide.setValue(Tables::Code, code);
        ide.setValue(Tables::IDE::FName, QStringLiteral("نام"));
        ide.setValue(Tables::IDE::LName, QStringLiteral("خانواده"));
        QString error;
        if (!Registration::Commit(&ide, &answer, code, &error))
            state.SkipWithError("commit failed");
        // The panel reads its views again after a save.
        state.PauseTiming();
        ide.Refresh();
        answer.Refresh();
        state.ResumeTiming();
    }
}
BENCHMARK(RegistrationNewRow)->Arg(1000000)->Unit(benchmark::kMillisecond);

static void RegistrationProposalAndCheck(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    for (auto _ : state) {
        const QString code = Registration::ProposeNextCode();
        benchmark::DoNotOptimize(Registration::CodeTaken(code));
    }
}
BENCHMARK(RegistrationProposalAndCheck)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same two rows with plain INSERTs in one transaction on the program's connection.
static void BareRegistrationInserts(benchmark::State& state)
{
    useFolder(int(state.range(0)));
    QSqlDatabase db = Database::connection();
    QSqlQuery ide(db), answer(db);
    ide.prepare(QStringLiteral("INSERT INTO main.IDE (Code, FName, LName) VALUES (?, 'نام', 'خانواده')"));
    answer.prepare(QStringLiteral("INSERT INTO main.Answer (Code) VALUES (?)"));
    qint64 next = 20000000;
    for (auto _ : state) {
        const QString code = QString::number(next++);
        db.transaction();
        ide.addBindValue(code);
        ide.exec();
        answer.addBindValue(code);
        answer.exec();
        db.commit();
    }
}
BENCHMARK(BareRegistrationInserts)->Arg(1000000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QApplication::setFont(QFont(QStringLiteral("B Nazanin"), 10));
    QApplication::setLayoutDirection(Qt::RightToLeft);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Database::close();
    return 0;
}
