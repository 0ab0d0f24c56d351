// The subject file with 100,000 subjects: opening it with its grid painted, each
// search, and a 100-row subject list rendered to PDF. Beside each, the bare work in
// a plain loop: the same SQL on its own connection, the same cells drawn on a PDF
// page with QPainter. The folder is a temporary one on the disk /tmp lives on.
#include <benchmark/benchmark.h>

#include "BenchFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

#include "data/Database.h"
#include "platform/Fonts.h"
#include "reports/SubjectListReport.h"
#include "reports/engine/ReportPrinter.h"
#include "ui/registry/FrmCode.h"

namespace {
int kSubjects = 100000; // ASHVEL_BENCH_SUBJECTS overrides
const QStringList kSurnames { QStringLiteral("احمدي"), QStringLiteral("کريمي"), QStringLiteral("رضايي"),
    QStringLiteral("O'Neil"), QStringLiteral("محمدي") };

void fill(QSqlDatabase& db)
{
    QSqlQuery ide(db);
    ide.prepare(QStringLiteral("INSERT INTO IDE (Code, FName, LName, \"Group\", SOM, GSI, PST, PSDI) "
                               "VALUES (?, ?, ?, ?, '1.25', '0.98', '61', '1.44')"));
    for (int i = 1; i <= kSubjects; ++i) {
        // Codes registered out of their text order, so the list must be ordered.
        ide.addBindValue(QString::number((i * 7919) % kSubjects + 1));
        ide.addBindValue(QStringLiteral("نام %1").arg(i % 1000));
        // One surname in ten thousand is rare; the others are shared by many.
        ide.addBindValue(i % 10000 == 0 ? QStringLiteral("کمياب") : kSurnames[i % kSurnames.size()]);
        ide.addBindValue(QString(QChar(u'A' + i % 7)));
        ide.exec();
    }
}

BenchFolder& folder()
{
    static BenchFolder f(fill);
    return f;
}

// A connection of its own for the bare references.
QSqlDatabase bare()
{
    const QString name = QStringLiteral("bare");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(folder().dir.filePath(QStringLiteral("DBAshvel.mdb")));
    db.open();
    return db;
}

// What a window shows of its grid: the rows in view, painted.
void paintGrid(FrmCode& w)
{
    w.DataGrid1->viewport()->repaint();
    benchmark::DoNotOptimize(w.DataGrid1->model()->rowCount());
}

// The bare list: the order of every matching row, then the first screen of rows,
// the same statements the subject file runs.
void bareList(const QString& where, const QVariantList& binds)
{
    QSqlDatabase db = bare();
    QSqlQuery order(db);
    order.setForwardOnly(true);
    const QString by = where.isEmpty() ? QStringLiteral("Code") : QStringLiteral("+Code");
    order.prepare(QStringLiteral("SELECT rowid FROM IDE %1 ORDER BY %2, rowid").arg(where, by));
    for (const QVariant& b : binds)
        order.addBindValue(b);
    order.exec();
    QVector<qint64> rowids;
    while (order.next())
        rowids << order.value(0).toLongLong();
    // The rows of the first screen, by their rowids.
    QStringList marks;
    QSqlQuery page(db);
    page.setForwardOnly(true);
    const int shown = int(std::min<qsizetype>(30, rowids.size()));
    for (int i = 0; i < shown; ++i)
        marks << QStringLiteral("?");
    page.prepare(QStringLiteral("SELECT rowid, Code, FName, LName, \"Group\" FROM IDE WHERE rowid IN (%1)")
                     .arg(marks.join(u',')));
    for (int i = 0; i < shown; ++i)
        page.addBindValue(rowids[i]);
    page.exec();
    int n = 0;
    while (page.next())
        n += int(page.value(1).toString().size());
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(rowids.size());
}
}

static void OpenSubjectFile(benchmark::State& state)
{
    folder();
    for (auto _ : state) {
        Database::close(); // every opening opens the files anew
        FrmCode w;
        if (!w.load())
            state.SkipWithError("load failed");
        w.show();
        paintGrid(w);
        state.counters["rows"] = w.DataGrid1->model()->rowCount();
    }
}
BENCHMARK(OpenSubjectFile)->Unit(benchmark::kMillisecond);

static void OpenSubjectFile_BareSql(benchmark::State& state)
{
    folder();
    for (auto _ : state)
        bareList(QString(), {});
}
BENCHMARK(OpenSubjectFile_BareSql)->Unit(benchmark::kMillisecond);

// One search as a keystroke or a list choice runs it: the box's whole text, the grid
// filled and painted. range(0): 0 surname shared by 20,000, 1 a rare surname, 2 a
// group (about 14,000), 3 a first name (100).
static void Search(benchmark::State& state)
{
    folder();
    FrmCode w;
    w.load();
    w.show();
    QComboBox* box = state.range(0) == 2 ? w.Combo3 : state.range(0) == 3 ? w.DataCombo6 : w.DataCombo1;
    const QStringList texts = state.range(0) == 0 ? QStringList { kSurnames[0], kSurnames[1] }
        : state.range(0) == 1 ? QStringList { QStringLiteral("کمياب"), QStringLiteral("کمياب ") }
        : state.range(0) == 2 ? QStringList { QStringLiteral("B"), QStringLiteral("C") }
                              : QStringList { QStringLiteral("نام 7"), QStringLiteral("نام 8") };
    int i = 0;
    for (auto _ : state) {
        box->setEditText(texts[i++ % 2]); // a change of text, as typing makes
        paintGrid(w);
    }
    state.counters["rows"] = w.DataGrid1->model()->rowCount();
}
BENCHMARK(Search)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// The surname box's drop-down list of every subject, opened and closed.
static void OpenNameList(benchmark::State& state)
{
    folder();
    FrmCode w;
    w.load();
    w.show();
    for (auto _ : state) {
        w.DataCombo1->showPopup();
        w.DataCombo1->view()->viewport()->repaint();
        w.DataCombo1->hidePopup();
    }
}
BENCHMARK(OpenNameList)->Unit(benchmark::kMillisecond);

static void Search_BareSql(benchmark::State& state)
{
    folder();
    const QString where = state.range(0) == 2 ? QStringLiteral("WHERE coalesce(\"Group\", '') = ?")
        : state.range(0) == 3                 ? QStringLiteral("WHERE coalesce(FName, '') = ?")
                                              : QStringLiteral("WHERE coalesce(LName, '') = ?");
    const QString text = state.range(0) == 0 ? kSurnames[0]
        : state.range(0) == 1                ? QStringLiteral("کمياب")
        : state.range(0) == 2                ? QStringLiteral("B")
                                             : QStringLiteral("نام 7");
    for (auto _ : state)
        bareList(where, { text });
}
BENCHMARK(Search_BareSql)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

static SubjectListInput listRows(int rows)
{
    SubjectListInput in;
    for (int i = 1; i <= rows; ++i) {
        SubjectListRow r;
        r.code = QString::number(1000 + i);
        for (size_t k = 0; k < r.results.size(); ++k)
            r.results[k] = QStringLiteral("%1.%2").arg(k).arg(i % 100);
        in.rows << r;
    }
    in.address = QStringLiteral("تهران خيابان آزادي");
    return in;
}

static void ListToPdf(benchmark::State& state)
{
    const SubjectListInput in = listRows(int(state.range(0)));
    const QString file = folder().dir.filePath(QStringLiteral("list.pdf"));
    for (auto _ : state) {
        const auto report = SubjectListReport::build(in);
        if (!Reports::printToPdf(*report, file))
            state.SkipWithError("no PDF");
    }
}
BENCHMARK(ListToPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same cells drawn with drawText on PDF pages, 33 rows a page.
static void ListToPdf_BarePainter(benchmark::State& state)
{
    const SubjectListInput in = listRows(int(state.range(0)));
    const QString file = folder().dir.filePath(QStringLiteral("bare.pdf"));
    QFont font(QStringLiteral("B Nazanin"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    for (auto _ : state) {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&pdf);
        p.setFont(font);
        const int rowHeight = pdf.height() / 36, cell = pdf.width() / 14;
        for (int i = 0; i < in.rows.size(); ++i) {
            if (i > 0 && i % 33 == 0)
                pdf.newPage();
            const int y = (i % 33 + 2) * rowHeight;
            p.drawText(QRect(13 * cell, y, cell, rowHeight), Qt::AlignCenter, QString::number(i + 1));
            p.drawText(QRect(12 * cell, y, cell, rowHeight), Qt::AlignCenter, in.rows[i].code);
            for (int k = 0; k < 12; ++k)
                p.drawText(QRect((11 - k) * cell, y, cell, rowHeight), Qt::AlignCenter, in.rows[i].results[size_t(k)]);
        }
        p.end();
    }
}
BENCHMARK(ListToPdf_BarePainter)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const int n = qEnvironmentVariableIntValue("ASHVEL_BENCH_SUBJECTS"); n > 0)
        kSubjects = n;
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
