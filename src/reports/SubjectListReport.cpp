#include "reports/SubjectListReport.h"

#include "core/Version.h"

using namespace Qt::StringLiterals;
using namespace Reports;

namespace {

// The position here is the index into the results arrays, so the order must match the stored
// order. The spelling PYS has to agree with the field in Columns, although the heading prints PSY;
// if they differed, fieldIndex would give -2 and the column would print empty.
const std::array<const char*, 12> Fields { "SOM", "OC", "INT", "DEP", "ANX", "HOS", "PHOB", "PAR", "PYS", "GSI", "PST",
    "PSDI" };

// The index into SubjectListRow::results of a result field; -1 for Code, -2 for none.
int fieldIndex(const QString& field)
{
    // Names match in any letter case: "gsi" gives 9, as GSI does.
    if (field.compare(u"Code"_s, Qt::CaseInsensitive) == 0)
        return -1;
    for (size_t i = 0; i < Fields.size(); ++i)
        if (field.compare(QLatin1String(Fields[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    // Kept apart from -1 so that an unknown name yields an empty text instead of the subject's
    // code.
    return -2;
}

// Serves rows already in memory; it owns its list, so the input need not outlive the report.
class ListRows : public Rows {
public:
    explicit ListRows(QVector<SubjectListRow> rows)
        : m_rows(std::move(rows))
    {
    }
    int count() const override { return int(m_rows.size()); }
    QString value(int row, const QString& field) const override
    {
        if (row < 0 || row >= m_rows.size())
            return {};
        const SubjectListRow& r = m_rows.at(row);
        const int i = fieldIndex(field);
        return i == -1 ? r.code : i >= 0 ? r.results[size_t(i)] : QString();
    }

private:
    QVector<SubjectListRow> m_rows;
};

// The rows of a list as it was when the print was made.
class SourceRows : public Rows {
public:
    explicit SourceRows(std::shared_ptr<const SubjectListSource> source)
        : m_source(std::move(source))
    {
    }
    int count() const override { return m_source->count(); }
    QString value(int row, const QString& field) const override
    {
        const int i = fieldIndex(field);
        return i == -2 ? QString() : m_source->text(row, i + 1);
    }

private:
    std::shared_ptr<const SubjectListSource> m_source;
};

// The fourteen columns, right to left as printed: heading label, caption, cell, field.
struct Column {
    int left, right;
    const char* heading;
    const char16_t* caption;
    const char* cell;
    const char* field; // nullptr: the row number
};
// Neighbouring columns share an edge: the left of one is the right of the next.
const Column Columns[] = {
    { 8946, 9524, "Label5", u"رديف", "Text1", nullptr },
    { 8037, 8946, "Label2", u"کد", "txtCode", "Code" },
    { 7353, 8037, "Label19", u"SOM", "Text3", "SOM" },
    { 6661, 7353, "Label7", u"O_C", "txtBPosetive", "OC" },
    { 5989, 6661, "Label10", u"INT", "txtGroup1", "INT" },
    { 5372, 5989, "Label6", u"DEP", "txtScore", "DEP" },
    { 4658, 5372, "Label4", u"ANX", "Text6", "ANX" },
    { 3962, 4658, "Label1", u"HOS", "Text5", "HOS" },
    { 3176, 3962, "Label8", u"PHOB", "Text4", "PHOB" },
    { 2484, 3176, "Label11", u"PAR", "Text2", "PAR" },
    { 1888, 2484, "Label18", u"PSY", "txtConterlo", "PYS" },
    { 1284, 1888, "Label12", u"GSI", "txtEtminan", "GSI" },
    { 654, 1284, "Label13", u"PST", "txtneyaz", "PST" },
    { 0, 654, "Label17", u"PSDI", "txtself", "PSDI" },
};
// The fifteen edges of the fourteen columns. They repeat the numbers in Columns, so moving an edge
// means changing both tables or the rules will cut through the cells.
const int Boundaries[] = { 0, 654, 1284, 1888, 2484, 3176, 3962, 4658, 5372, 5989, 6661, 7353, 8037, 8946, 9524 };

const QColor HeaderBand(0xe9, 0xee, 0xf4);
const QColor CaptionBand(0xd5, 0xdf, 0xea);

// The prefix keeps the item names apart between sections: HeadRule1 to HeadRule15, RowRule1 to
// RowRule15.
void addColumnRules(Report& r, const QString& prefix, int height)
{
    int n = 0;
    for (int x : Boundaries)
        r.addLine(u"%1Rule%2"_s.arg(prefix).arg(++n), x, 0, x, height);
}

}

namespace SubjectListReport {

// Without the logo flag in.logo stays a null image. The name is copied even when it is not to be
// shown; build makes that choice.
static void fillClinic(SubjectListInput& in, const ClinicDetails& clinic, bool showClinicName)
{
    if (clinic.printsLogo())
        in.logo = QImage::fromData(clinic.logo);
    in.showClinicName = showClinicName;
    in.clinicName = clinic.name;
    in.address = clinic.address;
}

const std::array<const char*, 12>& ResultFields() { return Fields; }

std::unique_ptr<Report> build(const SubjectListInput& input)
{
    auto r = std::make_unique<Report>(9525);
    r->setTitle(u"DataRPrint"_s);
    const FontSpec cellFont { u"B Nazanin"_s, 9.75, true };

    r->addSection(SectionKind::ReportHeader, u"Section4"_s, 1605);
    r->addBox(u"Image2"_s, 0, 0, 9510, 1605, HeaderBand).penTwips = 0;
    r->addImage(u"Image3"_s, 96, 96, 1485, 1410).picture = input.logo;
    r->addLabel(u"Label9"_s, 56, 113, 9373, 776, input.showClinicName ? input.clinicName : u" "_s,
        { u"B Titr"_s, 14.25, true }, Qt::AlignHCenter | Qt::AlignVCenter);
    r->addLabel(u"Label3"_s, 1436, 945, 6105, 510, u"گزارش نتيجه  پرسشنامه آزمون Ashvel"_s,
        { u"B Nazanin"_s, 12, true }, Qt::AlignHCenter | Qt::AlignVCenter);

    r->addSection(SectionKind::PageHeader, u"Section2"_s, 380);
    r->addBox(u"Image1"_s, 0, 0, 9510, 340, CaptionBand).penTwips = 0;
    r->addLine(u"Line1"_s, 0, 0, 9524, 0);
    r->addLine(u"Line2"_s, 0, 340, 9524, 340);
    // Taller than the 340 caption band, so the rules run on to the end of the section and meet
    // those of the first row.
    addColumnRules(*r, u"Head"_s, 380);
    for (const Column& c : Columns) {
        // A fresh copy for each heading, so the smaller size of Label17 does not carry over to the
        // others.
        FontSpec f = cellFont;
        if (QLatin1String(c.heading) == "Label17")
            f.pointSize = 9;
        r->addLabel(QLatin1String(c.heading), c.left, 0, c.right - c.left, 340, QString::fromUtf16(c.caption), f,
            Qt::AlignHCenter | Qt::AlignVCenter);
    }

    r->addSection(SectionKind::Detail, u"Section1"_s, 405);
    // The rules fill the whole 405 of the section, past the row's line at 378, so that they join
    // up from one row to the next.
    addColumnRules(*r, u"Row"_s, 405);
    r->addLine(u"Line3"_s, 0, 378, 9524, 378);
    for (const Column& c : Columns) {
        Item& cell = r->addLabel(
            QLatin1String(c.cell), c.left, 0, c.right - c.left, 378, {}, cellFont, Qt::AlignHCenter | Qt::AlignVCenter);
        cell.direction = Qt::LayoutDirectionAuto; // codes such as 12'3 read as typed
        // Only the first column has no field; it prints the running number and asks nothing of the
        // Rows object.
        if (c.field)
            cell.field = QLatin1String(c.field);
        else
            cell.rowNumber = true;
    }

    r->addSection(SectionKind::PageFooter, u"Section3"_s, 0);

    r->addSection(SectionKind::ReportFooter, u"Section5"_s, 378);
    const FontSpec footerBold { u"B Mitra"_s, 9.75, true };
    // Written as drawn in a left-to-right editor: the colon stands on the address's side.
    r->addLabel(u"Label15"_s, 8945, 0, 555, 375, u":آدرس"_s, footerBold, Qt::AlignRight).direction = Qt::LeftToRight;
    r->addLabel(u"Label14"_s, 3906, 0, 5040, 378, input.address, footerBold, Qt::AlignRight).canGrow = true;
    r->addLabel(u"Label16"_s, 252, 0, 4164, 288, Program::VersionText(), { u"B Mitra"_s, 9.75, false }, Qt::AlignLeft)
        .direction
        = Qt::LeftToRight;

    // The source takes precedence: when it is set, input.rows is ignored.
    if (input.source)
        r->setRows(std::make_shared<SourceRows>(input.source));
    else
        r->setRows(std::make_shared<ListRows>(input.rows));
    return r;
}

SubjectListInput inputFrom(const QVector<SubjectRecord>& subjects, const ClinicDetails& clinic, bool showClinicName)
{
    SubjectListInput in;
    in.rows.reserve(subjects.size());
    for (const SubjectRecord& s : subjects) {
        SubjectListRow row;
        row.code = s.identity.code;
        // Relies on the record's first twelve results standing in the order of Fields; SourceRows
        // indexes the record directly on the same condition.
        std::copy_n(s.results.begin(), row.results.size(), row.results.begin()); // SOM .. PSDI, without Other
        in.rows.append(row);
    }
    fillClinic(in, clinic, showClinicName);
    return in;
}

SubjectListInput inputFrom(
    std::shared_ptr<const SubjectListSource> subjects, const ClinicDetails& clinic, bool showClinicName)
{
    SubjectListInput in;
    in.source = std::move(subjects);
    fillClinic(in, clinic, showClinicName);
    return in;
}

}
