#include "formats/xlsx/WorkbookReader.h"

#include "core/BidiText.h"
#include "core/Reason.h"
#include "core/NumberText.h"
#include "formats/zip/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

// The file's name, set apart for the right-to-left message around it.
QString Shown(const QString& path) { return Reason::quotedPath(QFileInfo(path).fileName()); }

QString MessageFor(WorkbookError error, const QString& path, const QString& sheetName)
{
    switch (error) {
    case WorkbookError::FileUnreadable:
        return QStringLiteral("فايل %1 پيدا نشد يا خواندني نيست.").arg(Shown(path));
    case WorkbookError::Corrupt:
        return QStringLiteral("فايل %1 ناقص يا خراب است و خوانده نمي‌شود.")
            .arg(Shown(path));
    case WorkbookError::NotWorkbook:
        return QStringLiteral("فايل %1 فايل اکسل با قالب xlsx نيست.").arg(Shown(path));
    case WorkbookError::TooLarge:
        return QStringLiteral(
            "فايل %1 قالب پاسخنامه نيست: بسيار بزرگ‌تر از يک قالب پرشده "
            "است.")
            .arg(Shown(path));
    case WorkbookError::UndecodableEncryption:
        return QStringLiteral("فايل %1 با روش ناشناخته‌اي رمزگذاري شده است و خوانده "
                              "نمي‌شود.")
            .arg(Shown(path));
    case WorkbookError::SheetMissing:
        return QStringLiteral("برگه «%1» در فايل %2 پيدا نشد.").arg(BidiText::isolate(sheetName), Shown(path));
    default:
        return QString();
    }
}

// Leaves ok and the sheet at their defaults, so cells parsed before an error never reach the
// caller.
WorkbookReadResult Failure(WorkbookError error, const QString& path, const QString& sheetName)
{
    WorkbookReadResult r;
    r.error = error;
    r.message = MessageFor(error, path, sheetName);
    return r;
}

// The workbook's view of its zip: names matched without regard to case, as the
// package format has them, and zip failures told in the reader's terms.
class Archive {
public:
    WorkbookError open(const QString& path) { return From(m_zip.open(path)); }
    bool has(const QString& name) const { return m_zip.has(name, Qt::CaseInsensitive); }
    WorkbookError read(const QString& name, QByteArray* out) const
    {
        return From(m_zip.read(name, out, Qt::CaseInsensitive));
    }

private:
    static ZipLimits Limits()
    {
        ZipLimits limits;
        limits.maxFileBytes = WorkbookLimits::MaxFileBytes;
        limits.maxEntryBytes = WorkbookLimits::MaxEntryBytes;
        return limits;
    }
    static WorkbookError From(ZipError e)
    {
        switch (e) {
        case ZipError::None:
            return WorkbookError::None;
        case ZipError::FileUnreadable:
            return WorkbookError::FileUnreadable;
        case ZipError::TooLarge:
            return WorkbookError::TooLarge;
        case ZipError::NotZip: // an .xls, a CSV or a picture renamed to .xlsx
        case ZipError::NoEntry:
            return WorkbookError::NotWorkbook;
        case ZipError::UndecodableEncryption:
            return WorkbookError::UndecodableEncryption;
        case ZipError::Corrupt:
            break;
        }
        return WorkbookError::Corrupt;
    }
    ZipReader m_zip { Limits() };
};

// Moves to the root element. A document type declaration is refused outright:
// no workbook file has one, and it is the only way to declare entities.
bool EnterRoot(QXmlStreamReader& xml)
{
    // atEnd is also true after a parse error, so broken or empty XML leaves the loop and returns
    // false. On success the reader stands on the root's start tag, and readNextStartElement then
    // steps through its children.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
        if (token == QXmlStreamReader::StartElement)
            return true;
    }
    return false;
}

// readNextStartElement returns false both at the end of a parent and on an error, so a loop over
// it cannot tell the two apart. The hasError check here does, which is why the parsers end with
// this call.
bool Finished(QXmlStreamReader& xml)
{
    // Reads to the end so that damage after what we used still counts.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return false;
    }
    return !xml.hasError();
}

// "_x000D_" and the like stand for characters XML cannot carry.
QString DecodeEscapes(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The pattern takes seven characters: "_", "x", four hex digits and "_". The bound on i +
        // 6 keeps the last index inside the string, and text that only resembles an escape is
        // copied as it is.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const uint code = s.mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                out += QChar(char16_t(code));
                // Six here and one from the loop pass the whole escape, so its last "_" cannot
                // start another. "_x005F_x000D_" therefore gives the literal text "_x000D_": the
                // first escape becomes "_" and the rest no longer matches.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// The text of an <si> or <is>: plain <t>, or the <t> of every <r> run in order.
// Phonetic runs (<rPh>) are reading aids, not in the value.
QString ReadStringItem(QXmlStreamReader& xml)
{
    // Every child must be read or skipped to its end, or the next readNextStartElement would go
    // down into it instead of on to its sibling.
    QString s;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            s += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t")
                    s += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // Decoded once, after the runs are joined. Callers must not decode the result again, or a
    // literal "_x000D_" would turn into a carriage return.
    return DecodeEscapes(s);
}

struct Relationship {
    QString type;
    QString target; // resolved to an entry name
};

// A leading slash means the package root; other targets are relative to baseDir, which ends in "/"
// or is empty. With "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml"
// gives "a.xml". A target that climbs above the root gives an empty string.
QString ResolveTarget(const QString& baseDir, const QString& target)
{
    QString t = target;
    if (t.startsWith(u'/'))
        t = t.mid(1);
    else
        t = baseDir + t;
    t = QDir::cleanPath(t);
    if (t.startsWith(QLatin1String("..")) || t.startsWith(u'/') || t.isEmpty())
        return QString();
    return t;
}

// Fills out with id to relationship. External targets and those that cannot be resolved are left
// out, so their ids look absent to the caller; if an id occurs twice, the later one replaces the
// earlier.
bool ParseRelationships(const QByteArray& data, const QString& baseDir, QHash<QString, Relationship>* out)
{
    QXmlStreamReader xml(data);
    if (!EnterRoot(xml))
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"Relationship") {
            const auto a = xml.attributes();
            if (a.value(QLatin1String("TargetMode")) != u"External") {
                const QString target = ResolveTarget(baseDir, a.value(QLatin1String("Target")).toString());
                if (!target.isEmpty())
                    out->insert(
                        a.value(QLatin1String("Id")).toString(), { a.value(QLatin1String("Type")).toString(), target });
            }
        }
        xml.skipCurrentElement();
    }
    return Finished(xml);
}

// Keeps the trailing slash, as ResolveTarget joins by plain concatenation: "xl/workbook.xml" gives
// "xl/", and a name without a slash gives "".
QString DirOf(const QString& entry)
{
    const qsizetype slash = entry.lastIndexOf(u'/');
    return slash < 0 ? QString() : entry.left(slash + 1);
}

// The relationships of an entry lie in a _rels folder beside it: "xl/workbook.xml" has
// "xl/_rels/workbook.xml.rels". Without a slash, lastIndexOf gives -1 and mid(0) takes the whole
// name.
QString RelsOf(const QString& entry)
{
    const qsizetype slash = entry.lastIndexOf(u'/');
    return DirOf(entry) + QLatin1String("_rels/") + entry.mid(slash + 1) + QLatin1String(".rels");
}

// The slash is part of the match, so a kind that merely ends in the same letters does not pass.
bool IsType(const Relationship& rel, QLatin1String kind)
{
    // Transitional and strict files differ only in the namespace before the kind.
    return rel.type.endsWith(u'/' + QString(kind));
}

} // namespace

// Accepts capital letters followed by digits and nothing else, so "a1", "$A$1", "A01" and "A1:B2"
// are refused. Either pointer may be null, and both are written only on success, which lets
// callers preset defaults.
bool ParseCellRef(const QString& ref, int* row, int* column)
{
    qsizetype i = 0;
    int c = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z') {
        // A fourth letter is refused before it is added. Three letters give at most 18278 (ZZZ),
        // so c cannot overflow before the MaxColumn check.
        if (i >= 3)
            return false;
        // Base 26 with digits from 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28, the column after
        // AA at 27.
        c = c * 26 + (ref[i].unicode() - u'A' + 1);
        ++i;
    }
    if (i == 0 || c > WorkbookLimits::MaxColumn)
        return false;
    const qsizetype digitsStart = i;
    qint64 r = 0;
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9') {
        if (i - digitsStart >= 7)
            return false;
        r = r * 10 + (ref[i].unicode() - u'0');
        ++i;
    }
    // Fails when there are no digits, when something follows them, or when the number starts with
    // 0.
    if (i == digitsStart || i != ref.size() || ref[digitsStart] == u'0')
        return false;
    if (r < 1 || r > WorkbookLimits::MaxRow)
        return false;
    if (row)
        *row = int(r);
    if (column)
        *column = c;
    return true;
}

// A missing cell and an empty one both give an empty string, since the builder never stores empty
// text.
QString WorkbookSheet::cell(int row, int column) const { return m_cells.value(key(row, column)); }

QString WorkbookSheet::cell(const QString& ref) const
{
    int row = 0, column = 0;
    return ParseCellRef(ref, &row, &column) ? cell(row, column) : QString();
}

// An error cell also keeps its error text in m_cells, so cell() alone cannot tell it from ordinary
// text.
bool WorkbookSheet::isError(int row, int column) const { return m_errors.contains(key(row, column)); }

bool WorkbookSheet::isError(const QString& ref) const
{
    int row = 0, column = 0;
    return ParseCellRef(ref, &row, &column) && isError(row, column);
}

// Fills a WorkbookSheet's private maps from the worksheet XML. On a failure the sheet may be
// partly filled, and the caller has to discard it.
class WorkbookSheetBuilder {
public:
    // Reads <sheetData>; returns None or the reason it gave up.
    static WorkbookError Parse(
        const QByteArray& data, const QStringList& strings, const QString& sheetName, WorkbookSheet* sheet)
    {
        // The name as asked for, which may differ in case from the one in the workbook.
        sheet->m_name = sheetName;
        QXmlStreamReader xml(data);
        if (!EnterRoot(xml) || xml.name() != u"worksheet")
            return WorkbookError::Corrupt;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"sheetData") {
                xml.skipCurrentElement();
                continue;
            }
            int lastRow = 0, rowsSeen = 0, cellsSeen = 0;
            while (xml.readNextStartElement()) {
                if (xml.name() != u"row") {
                    xml.skipCurrentElement();
                    continue;
                }
                // Counts row elements, not row numbers: this limits the work done, while MaxRow
                // below limits the position.
                if (++rowsSeen > WorkbookLimits::MaxRows)
                    return WorkbookError::TooLarge;
                // The r attribute is optional, and a row without it follows the one before: after
                // row 5 comes row 6.
                int row = lastRow + 1;
                const auto rowAttr = xml.attributes().value(QLatin1String("r"));
                if (!rowAttr.isEmpty()) {
                    bool ok = false;
                    row = rowAttr.toInt(&ok);
                    if (!ok)
                        return WorkbookError::Corrupt;
                }
                if (row < 1 || row > WorkbookLimits::MaxRow)
                    return WorkbookError::Corrupt;
                lastRow = row;
                int lastColumn = 0;
                while (xml.readNextStartElement()) {
                    if (xml.name() != u"c") {
                        xml.skipCurrentElement();
                        continue;
                    }
                    if (++cellsSeen > WorkbookLimits::MaxCells)
                        return WorkbookError::TooLarge;
                    int cellRow = row, column = lastColumn + 1;
                    const auto a = xml.attributes();
                    const QString ref = a.value(QLatin1String("r")).toString();
                    // The cell's own reference wins over both the enclosing row and the running
                    // column. Without one, the preset values stay: after B2, a bare cell is C in
                    // the current row.
                    if (!ref.isEmpty() && !ParseCellRef(ref, &cellRow, &column))
                        return WorkbookError::Corrupt;
                    // ParseCellRef has checked its own columns, so this is for cells without a
                    // reference that run past the last column.
                    if (column > WorkbookLimits::MaxColumn)
                        return WorkbookError::Corrupt;
                    lastColumn = column;
                    const QString type = a.value(QLatin1String("t")).toString();

                    QString v;
                    QString inlineText;
                    bool hasInline = false;
                    while (xml.readNextStartElement()) {
                        if (xml.name() == u"v") {
                            v = xml.readElementText();
                        } else if (xml.name() == u"is") {
                            inlineText = ReadStringItem(xml);
                            hasInline = true;
                        } else {
                            xml.skipCurrentElement(); // <f>: the cached <v> is what counts
                        }
                    }
                    // The loop above also stops on a parse error; leaving here keeps a half-read
                    // value from being judged or stored.
                    if (xml.hasError())
                        return WorkbookError::Corrupt;

                    QString text;
                    bool error = false;
                    if (type == u"s") {
                        bool ok = false;
                        const int index = v.trimmed().toInt(&ok);
                        // A workbook without shared strings has an empty list, so any index is out
                        // of range and counts as damage. The strings were decoded when read,
                        // unlike the <v> text in the next branches.
                        if (!ok || index < 0 || index >= strings.size())
                            return WorkbookError::Corrupt;
                        text = strings[index];
                    } else if (type == u"inlineStr") {
                        text = hasInline ? inlineText : DecodeEscapes(v);
                    } else if (type == u"str") {
                        text = DecodeEscapes(v);
                    } else if (type == u"b") {
                        const QString b = v.trimmed();
                        if (b == u"1")
                            text = QStringLiteral("True");
                        else if (b == u"0")
                            text = QStringLiteral("False");
                        else if (!b.isEmpty())
                            return WorkbookError::Corrupt;
                    } else if (type == u"e") {
                        text = v;
                        error = true;
                    } else if (type.isEmpty() || type == u"n") {
                        // A number cell with no <v>, such as one that is only styled, is blank and
                        // not an error.
                        if (!v.trimmed().isEmpty()) {
                            bool ok = false;
                            const double d = v.toDouble(&ok);
                            if (!ok || !qIsFinite(d))
                                return WorkbookError::Corrupt;
                            text = NumberToText(d);
                        }
                    } else {
                        text = v; // "d": an ISO date text
                    }

                    // When a position occurs twice, the later cell wins completely. Each branch
                    // therefore either inserts or removes: an error followed by 3 leaves the text
                    // "3" and no error mark.
                    const quint64 k = WorkbookSheet::key(cellRow, column);
                    if (error)
                        sheet->m_errors.insert(k);
                    else
                        sheet->m_errors.remove(k);
                    if (text.isEmpty()) {
                        sheet->m_cells.remove(k);
                    } else {
                        sheet->m_cells.insert(k, text);
                    }
                }
            }
        }
        // A worksheet without <sheetData> is valid here and gives an empty sheet.
        return Finished(xml) ? WorkbookError::None : WorkbookError::Corrupt;
    }
};

namespace {

// Appends every <si>, empty ones too, because a cell's index counts them by position; dropping one
// would shift the texts after it.
WorkbookError ParseSharedStrings(const QByteArray& data, QStringList* out)
{
    QXmlStreamReader xml(data);
    if (!EnterRoot(xml) || xml.name() != u"sst")
        return WorkbookError::Corrupt;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"si") {
            out->append(ReadStringItem(xml));
            if (out->size() > WorkbookLimits::MaxSharedStrings)
                return WorkbookError::TooLarge;
        } else {
            xml.skipCurrentElement();
        }
    }
    return Finished(xml) ? WorkbookError::None : WorkbookError::Corrupt;
}

// The relationship id of the sheet called name, or "" when there is none.
WorkbookError FindSheetId(const QByteArray& data, const QString& name, QString* id)
{
    QXmlStreamReader xml(data);
    if (!EnterRoot(xml) || xml.name() != u"workbook")
        return WorkbookError::Corrupt;
    QString exact, folded;
    while (xml.readNextStartElement()) {
        if (xml.name() != u"sheets") {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            if (xml.name() == u"sheet") {
                const auto attrs = xml.attributes();
                QString rid;
                for (const auto& a : attrs) {
                    // Matches any non-empty namespace, since transitional and strict files use
                    // different ones for r:id. The plain sheetId attribute has another local name
                    // and is not caught.
                    if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                        rid = a.value().toString();
                }
                const QString sheetName = attrs.value(QLatin1String("name")).toString();
                // An exact match beats one that differs in case, wherever it stands: with sheets
                // "DATA" and "Data", asking for "Data" gives the second. Within each kind the
                // first non-empty id is kept.
                if (sheetName == name && exact.isEmpty())
                    exact = rid;
                else if (sheetName.compare(name, Qt::CaseInsensitive) == 0 && folded.isEmpty())
                    folded = rid;
            }
            xml.skipCurrentElement();
        }
    }
    if (!Finished(xml))
        return WorkbookError::Corrupt;
    *id = exact.isEmpty() ? folded : exact;
    return WorkbookError::None;
}

} // namespace

// Each step needs the one before it, and the first failure ends the read with its own message.
// Only the last lines set ok.
WorkbookReadResult ReadWorkbookSheet(const QString& path, const QString& sheetName)
{
    Archive zip;
    if (const auto e = zip.open(path); e != WorkbookError::None)
        return Failure(e, path, sheetName);

    // The package's root relationships name the workbook's entry.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    // Without root relationships, or without an officeDocument among them, the usual path set
    // above stays in use.
    if (zip.has(QStringLiteral("_rels/.rels"))) {
        QByteArray data;
        if (const auto e = zip.read(QStringLiteral("_rels/.rels"), &data); e != WorkbookError::None)
            return Failure(e, path, sheetName);
        QHash<QString, Relationship> rels;
        if (!ParseRelationships(data, QString(), &rels))
            return Failure(WorkbookError::Corrupt, path, sheetName);
        for (const auto& rel : std::as_const(rels)) {
            if (IsType(rel, QLatin1String("officeDocument"))) {
                workbookPart = rel.target;
                break;
            }
        }
    }
    // A readable zip that lacks either entry is some other kind of archive, so it is NotWorkbook
    // and not Corrupt.
    if (!zip.has(workbookPart) || !zip.has(RelsOf(workbookPart)))
        return Failure(WorkbookError::NotWorkbook, path, sheetName);

    QByteArray data;
    if (const auto e = zip.read(workbookPart, &data); e != WorkbookError::None)
        return Failure(e, path, sheetName);
    QString sheetId;
    if (const auto e = FindSheetId(data, sheetName, &sheetId); e != WorkbookError::None)
        return Failure(e, path, sheetName);

    if (const auto e = zip.read(RelsOf(workbookPart), &data); e != WorkbookError::None)
        return Failure(e, path, sheetName);
    QHash<QString, Relationship> rels;
    // Targets in this file are relative to the workbook's folder, so DirOf supplies the base; the
    // root relationships above used an empty one.
    if (!ParseRelationships(data, DirOf(workbookPart), &rels))
        return Failure(WorkbookError::Corrupt, path, sheetName);

    // A chart sheet of that name is not an answer sheet.
    const auto sheetRel = rels.constFind(sheetId);
    // The end test must come before the iterator is dereferenced. rels is not changed after this,
    // so sheetRel stays valid down to the read of the sheet.
    if (sheetId.isEmpty() || sheetRel == rels.cend() || !IsType(*sheetRel, QLatin1String("worksheet")))
        return Failure(WorkbookError::SheetMissing, path, sheetName);
    // Tested ahead of the read, which would report the missing entry as NotWorkbook although the
    // workbook itself names it.
    if (!zip.has(sheetRel->target))
        return Failure(WorkbookError::Corrupt, path, sheetName);

    // The list stays empty when there is no such relationship, which suits a workbook holding only
    // numbers or inline text.
    QStringList strings;
    for (const auto& rel : std::as_const(rels)) {
        if (!IsType(rel, QLatin1String("sharedStrings")))
            continue;
        // The workbook names this entry, so its absence, which the archive calls NotWorkbook,
        // means a damaged file.
        if (const auto e = zip.read(rel.target, &data); e != WorkbookError::None)
            return Failure(e == WorkbookError::NotWorkbook ? WorkbookError::Corrupt : e, path, sheetName);
        if (const auto e = ParseSharedStrings(data, &strings); e != WorkbookError::None)
            return Failure(e, path, sheetName);
        break;
    }

    if (const auto e = zip.read(sheetRel->target, &data); e != WorkbookError::None)
        return Failure(e, path, sheetName);
    WorkbookReadResult result;
    if (const auto e = WorkbookSheetBuilder::Parse(data, strings, sheetName, &result.sheet); e != WorkbookError::None)
        return Failure(e, path, sheetName);
    result.ok = true;
    return result;
}
