#pragma once
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Reads one worksheet of an .xlsx workbook (Office Open XML) straight from its
// zip, without a spreadsheet program. Only cell values are read: the text Excel
// would hand back for each cell.

enum class WorkbookError {
    None,
    FileUnreadable, // missing, a folder, or no read permission
    Corrupt, // truncated or damaged zip, or XML that does not parse
    NotWorkbook, // some other file, or a zip without a workbook in it
    TooLarge, // an entry or the number of cells is beyond any real template
    SheetMissing, // no worksheet of the asked name
    ErrorCell, // a cell that must be read holds an error value (#DIV/0! ...)
    MarkerMissing, // the template's marker is not in Z3
    BadAnswers, // an answer cell holds something other than "", "0".."4"
    UndecodableEncryption, // an entry is encrypted by a method that cannot be decoded
};

// Limits against hostile files. A filled template is about a hundred rows, a few
// hundred cells and strings and some kilobytes: anything far above that is not a
// template and is refused before it costs time or memory.
namespace WorkbookLimits {
inline constexpr qint64 MaxFileBytes = 20LL * 1024 * 1024;
inline constexpr qint64 MaxEntryBytes = 4LL * 1024 * 1024; // each XML entry, uncompressed
inline constexpr int MaxRows = 5000; // <row> elements of the sheet
inline constexpr int MaxCells = 50000; // <c> elements of the sheet, empty ones included
inline constexpr int MaxSharedStrings = 50000;
inline constexpr int MaxRow = 1048576; // the grid: A1..XFD1048576
inline constexpr int MaxColumn = 16384; // XFD
}

// "C2" -> row 2, column 3. False for anything outside A1..XFD1048576, lower
// case letters, blanks, "$" or trailing characters.
bool ParseCellRef(const QString& ref, int* row, int* column);

class WorkbookSheet {
public:
    QString name() const { return m_name; }
    // The cell's value as text: "" for an empty or absent cell or a reference
    // that is not a cell; whole numbers without a point ("3"), other numbers in
    // their shortest decimal text with "."; "True"/"False" for booleans; the
    // cached value for a formula; the error text ("#DIV/0!") for an error value.
    QString cell(const QString& ref) const;
    QString cell(int row, int column) const;
    bool isError(const QString& ref) const;
    bool isError(int row, int column) const;
    int cellCount() const { return int(m_cells.size()); }

private:
    friend class WorkbookSheetBuilder;
    static quint64 key(int row, int column) { return (quint64(row) << 16) | quint64(column); }
    QString m_name;
    QHash<quint64, QString> m_cells;
    QSet<quint64> m_errors;
};

struct WorkbookReadResult {
    bool ok = false;
    WorkbookError error = WorkbookError::None;
    QString message; // Persian, for the user; empty when ok
    WorkbookSheet sheet;
};

// Opens the workbook at path and reads the worksheet named sheetName (as Excel
// does, the name's case does not matter). The sheet is found through the
// workbook's own list of sheets, never by a file name such as sheet1.xml.
WorkbookReadResult ReadWorkbookSheet(const QString& path, const QString& sheetName);
