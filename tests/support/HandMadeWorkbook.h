/*
 * Builds the parts of an .xlsx package as pairs of name and bytes, then packs them into a zip
 * file. WorkbookEntries returns the whole list, so a test can change, drop or add a part before
 * WriteZip saves it. InlineCell and MarkerRow make pieces of sheet XML to pass in as sheetData.
 * Text enters the XML unescaped, so the caller escapes it.
 */
#pragma once
// Small workbooks made by hand for the reader's and the import's tests. Header
// only: the tests that include it link the formats layer.
#include "core/Settings.h"
#include "formats/zip/Zip.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace HandMade {

using Entries = QList<QPair<QString, QByteArray>>;

inline const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Adds the entries in list order; the first one refused ends the work with false, before save is
// reached.
inline bool WriteZip(const QString& path, const Entries& entries)
{
    ZipWriter zip;
    for (const auto& [name, data] : entries) {
        if (!zip.add(name, data))
            return false;
    }
    return zip.save(path, nullptr);
}

// A workbook whose answer sheet deliberately is not sheet1.xml.
inline Entries WorkbookEntries(
    const QByteArray& sheetData, const QByteArray& sst = QByteArray(), const QByteArray& sheetPrologue = QByteArray())
{
    const QByteArray ns(kMainNs);
    const QByteArray sheet = QByteArray(Settings::TemplateSheetName);
    Entries p;
    p << qMakePair(QStringLiteral("[Content_Types].xml"),
        QByteArray(
            "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"));
    p << qMakePair(QStringLiteral("_rels/.rels"),
        QByteArray("<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                   "Target=\"xl/workbook.xml\"/>"
                   "</Relationships>"));
    // The answer sheet comes second and is tied to its part only by rId7, so a reader must find
    // the name and follow the relationship.
    p << qMakePair(QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\"?><workbook xmlns=\"" + ns
            + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
              "<sheet name=\"Other\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\""
            + sheet
            + "\" sheetId=\"2\" r:id=\"rId7\"/>"
              "</sheets></workbook>");
    // The Target of rId7 starts with a slash and counts from the package root; the others are
    // relative to xl/, so strings.xml means xl/strings.xml.
    p << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
        QByteArray("<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                   "Target=\"worksheets/sheet1.xml\"/>"
                   "<Relationship Id=\"rId7\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                   "Target=\"/xl/worksheets/answers.xml\"/>"
                   "<Relationship Id=\"rId9\" "
                   "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                   "Target=\"strings.xml\"/>"
                   "</Relationships>"));
    // A decoy: Z3, the cell MarkerRow fills, holds other text here, so reading the wrong sheet
    // shows.
    p << qMakePair(QStringLiteral("xl/worksheets/sheet1.xml"),
        "<worksheet xmlns=\"" + ns
            + "\"><sheetData><row r=\"3\"><c r=\"Z3\" t=\"inlineStr\"><is><t>wrong "
              "sheet</t></is></c></row></sheetData></worksheet>");
    p << qMakePair(QStringLiteral("xl/worksheets/answers.xml"),
        sheetPrologue + "<worksheet xmlns=\"" + ns + "\"><sheetData>" + sheetData + "</sheetData></worksheet>");
    // Without an sst the part is still written, as an empty table, because the relationship rId9
    // points to it.
    p << qMakePair(QStringLiteral("xl/strings.xml"), sst.isEmpty() ? "<sst xmlns=\"" + ns + "\"/>" : sst);
    return p;
}

inline QByteArray InlineCell(const QByteArray& ref, const QByteArray& text)
{
    // xml:space="preserve" marks blanks at either end of the text as part of it.
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

inline QByteArray MarkerRow() { return "<row r=\"3\">" + InlineCell("Z3", "Ashvel") + "</row>"; }

} // namespace HandMade
