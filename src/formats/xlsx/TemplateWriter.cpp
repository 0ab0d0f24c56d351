#include "formats/xlsx/TemplateWriter.h"

#include "core/Reason.h"
#include "core/Settings.h"
#include "core/AnswerTemplate.h"
#include "formats/zip/Zip.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QXmlStreamWriter>

namespace {

// The PartName of an Override is a path from the package root, and must match an entry name that
// WriteBlankTemplate adds. The two .rels entries have no Override because the Default for their
// extension covers them.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>
)";

const char kRootRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>
)";

// These targets are relative to xl/, the folder of the workbook, so "worksheets/sheet1.xml" means
// the entry xl/worksheets/sheet1.xml. WorkbookXml refers to rId1 by its id, so the two must change
// together.
const char kWorkbookRels[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>
)";

// Style 1: bold headings; style 2: the answer cells, centred.
const char kStyles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="2">
<font><sz val="11"/><name val="Arial"/><family val="2"/></font>
<font><b/><sz val="11"/><name val="Arial"/><family val="2"/></font>
</fonts>
<fills count="2">
<fill><patternFill patternType="none"/></fill>
<fill><patternFill patternType="gray125"/></fill>
</fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="3">
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>
<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment horizontal="center"/></xf>
</cellXfs>
<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>
</styleSheet>
)";

// Passed both as the default namespace and with each element, which lets the stream writer put out
// plain names without a prefix.
const char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Lists the single sheet under its built-in name and points to its part through r:id, not through
// a path.
QByteArray WorkbookXml()
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    // Both namespaces are declared before any element is open, so the writer places them on the
    // next one, the root.
    w.writeDefaultNamespace(QLatin1String(kMain));
    w.writeNamespace(QLatin1String(kRel), QStringLiteral("r"));
    w.writeStartElement(QLatin1String(kMain), QStringLiteral("workbook"));
    w.writeStartElement(QLatin1String(kMain), QStringLiteral("bookViews"));
    w.writeEmptyElement(QLatin1String(kMain), QStringLiteral("workbookView"));
    // An element from writeEmptyElement needs no end call, so this closes bookViews, not
    // workbookView.
    w.writeEndElement();
    w.writeStartElement(QLatin1String(kMain), QStringLiteral("sheets"));
    w.writeEmptyElement(QLatin1String(kMain), QStringLiteral("sheet"));
    w.writeAttribute(QStringLiteral("name"), QString::fromUtf8(Settings::TemplateSheetName));
    w.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
    // The attribute needs the relationships namespace: a plain "id" would not be the link to the
    // worksheet entry in kWorkbookRels.
    w.writeAttribute(QLatin1String(kRel), QStringLiteral("id"), QStringLiteral("rId1"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The texts of the sheet, in shared-string order.
QStringList SheetStrings()
{
    // The order is a contract with SheetXml, which refers to these by position: 0 to 2 are the
    // headings and 3 is the marker.
    QStringList s { QStringLiteral("شماره سوال"), QStringLiteral("سوال"), QStringLiteral("پاسخ (0 تا 4)"),
        QString::fromLatin1(AnswerTemplate::Marker) };
    // The labels follow the four fixed texts, so the label of item i sits at 3 + i: item 1 at
    // index 4, item 2 at index 5.
    for (int i = 1; i <= AnswerTemplate::ItemCount; ++i)
        s << QStringLiteral("سوال %1").arg(i);
    return s;
}

// Writes one <si> for each string and keeps the order of the list, since a cell finds its text by
// counting these elements from 0.
QByteArray SharedStringsXml(const QStringList& strings)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeDefaultNamespace(QLatin1String(kMain));
    w.writeStartElement(QLatin1String(kMain), QStringLiteral("sst"));
    w.writeAttribute(QStringLiteral("count"), QString::number(strings.size()));
    w.writeAttribute(QStringLiteral("uniqueCount"), QString::number(strings.size()));
    for (const QString& s : strings) {
        w.writeStartElement(QLatin1String(kMain), QStringLiteral("si"));
        w.writeTextElement(QLatin1String(kMain), QStringLiteral("t"), s);
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

// Writes the parts of the sheet in the order the worksheet schema fixes: views, row format,
// columns, then the rows.
QByteArray SheetXml()
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QString ns = QLatin1String(kMain);
    // Attributes must be written before the <v> child. Style 0 and a null type are left out
    // because they are the format's defaults, the plain style and a number; an empty value gives a
    // cell that has its style but no <v>.
    auto cell = [&](const QString& ref, const char* type, const QString& value, int style) {
        w.writeStartElement(ns, QStringLiteral("c"));
        w.writeAttribute(QStringLiteral("r"), ref);
        if (style)
            w.writeAttribute(QStringLiteral("s"), QString::number(style));
        if (type)
            w.writeAttribute(QStringLiteral("t"), QLatin1String(type));
        if (!value.isEmpty())
            w.writeTextElement(ns, QStringLiteral("v"), value);
        w.writeEndElement();
    };
    // Type "s" makes the value an index into the shared strings, so text(ref, 3, 0) shows the
    // marker.
    auto text
        = [&](const QString& ref, int stringIndex, int style) { cell(ref, "s", QString::number(stringIndex), style); };

    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeDefaultNamespace(ns);
    w.writeNamespace(QLatin1String(kRel), QStringLiteral("r"));
    w.writeStartElement(ns, QStringLiteral("worksheet"));

    w.writeStartElement(ns, QStringLiteral("sheetViews"));
    w.writeStartElement(ns, QStringLiteral("sheetView"));
    w.writeAttribute(QStringLiteral("rightToLeft"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
    // The two attributes below still go to this empty element, as the writer keeps its tag open
    // until the next element or end call.
    w.writeEmptyElement(ns, QStringLiteral("selection"));
    w.writeAttribute(QStringLiteral("activeCell"), QStringLiteral("C2"));
    w.writeAttribute(QStringLiteral("sqref"), QStringLiteral("C2"));
    w.writeEndElement();
    w.writeEndElement();

    w.writeEmptyElement(ns, QStringLiteral("sheetFormatPr"));
    w.writeAttribute(QStringLiteral("defaultRowHeight"), QStringLiteral("15"));

    w.writeStartElement(ns, QStringLiteral("cols"));
    const struct {
        int col;
        const char* width;
    } widths[] = { { 1, "12" }, { 2, "14" }, { 3, "14" } };
    // Each column gets its own range of one, with min equal to max; customWidth marks the width as
    // set on purpose.
    for (const auto& c : widths) {
        w.writeEmptyElement(ns, QStringLiteral("col"));
        w.writeAttribute(QStringLiteral("min"), QString::number(c.col));
        w.writeAttribute(QStringLiteral("max"), QString::number(c.col));
        w.writeAttribute(QStringLiteral("width"), QLatin1String(c.width));
        w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
    }
    w.writeEndElement();

    w.writeStartElement(ns, QStringLiteral("sheetData"));
    w.writeStartElement(ns, QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("r"), QStringLiteral("1"));
    text(QStringLiteral("A1"), 0, 1);
    text(QStringLiteral("B1"), 1, 1);
    text(QStringLiteral("C1"), 2, 1);
    w.writeEndElement();
    for (int item = 1; item <= AnswerTemplate::ItemCount; ++item) {
        // Item 1 falls on FirstAnswerRow itself, hence the minus 1; with a first row of 2, item 90
        // falls on row 91.
        const int row = AnswerTemplate::FirstAnswerRow + item - 1;
        const QString r = QString::number(row);
        w.writeStartElement(ns, QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), r);
        cell(u'A' + r, nullptr, QString::number(item), 0);
        text(u'B' + r, 3 + item, 0);
        cell(u'C' + r, nullptr, QString(), 2); // the answer, left empty
        // The marker shares a row with an item, and Z comes after A to C, so the cells stay in
        // column order. It is written only while MarkerCell names column Z in one of the item
        // rows.
        if (QString::fromLatin1(AnswerTemplate::MarkerCell) == u'Z' + r)
            text(u'Z' + r, 3, 0);
        w.writeEndElement();
    }
    w.writeEndElement(); // sheetData
    w.writeEndElement(); // worksheet
    w.writeEndDocument();
    return out;
}

} // namespace

bool WriteBlankTemplate(const QString& path, QString* error)
{
    auto fail = [&](const QString& detail) {
        if (error)
            *error = Reason::withDetail(
                QStringLiteral("قالب خام اکسل در %1 نوشته نشد.").arg(Reason::quotedPath(path)), detail);
        return false;
    };
    ZipWriter zip;
    // A fixed date keeps the file the same from build to build.
    zip.setTimestamp(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    const struct {
        const char* name;
        QByteArray data;
    } entries[] = {
        { "[Content_Types].xml", QByteArray(kContentTypes) },
        { "_rels/.rels", QByteArray(kRootRels) },
        { "xl/workbook.xml", WorkbookXml() },
        { "xl/_rels/workbook.xml.rels", QByteArray(kWorkbookRels) },
        { "xl/styles.xml", QByteArray(kStyles) },
        { "xl/sharedStrings.xml", SharedStringsXml(SheetStrings()) },
        { "xl/worksheets/sheet1.xml", SheetXml() },
    };
    for (const auto& p : entries)
        zip.add(QString::fromLatin1(p.name), p.data);
    QString detail;
    if (!zip.save(path, &detail))
        return fail(detail);
    return true;
}
