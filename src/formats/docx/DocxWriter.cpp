/*
 * Builds a Word document in memory, from right-to-left paragraphs and pictures to the bytes of a
 * .docx package. The add methods append to one paragraph list, in which an entry is either text or
 * an index into the picture list, so the order of the calls is the order on the page. build then
 * writes the XML parts and packs them with the pictures into a ZIP, leaving the document itself
 * unchanged. A picture is tied together by its index alone, which must give the same relationship
 * id and file name in each part.
 */
#include "formats/docx/DocxWriter.h"

#include "formats/zip/Zip.h"

#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Readers match these namespace strings exactly, so they must not be altered. kR is also the stem
// of the relationship types that DocumentRels writes.
const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kR = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kWp = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QString kA = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");
const QString kPic = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/picture");

// A4 in twips, and a margin of one inch all round.
constexpr int kPageWidth = 11906;
constexpr int kPageHeight = 16838;
constexpr int kMargin = 1440;
// An inch is 914400 EMU or 1440 twips, and 914400 / 1440 = 635. The 64-bit type keeps the picture
// sizes from overflowing an int when multiplied.
constexpr qint64 kEmuPerTwip = 635;

// Leads a reader from the package root to the main part; the target must equal the name build
// gives that part. The XML declaration has to be the very first text, so nothing may precede it in
// the literal.
const char kRootRels[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>
)";

// Persian text in a B Nazanin-like face, 12 points; Latin in Arial.
const char kStyles[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">
<w:docDefaults>
<w:rPrDefault><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="Arial" w:cs="B Nazanin"/><w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="en-US" w:bidi="fa-IR"/></w:rPr></w:rPrDefault>
<w:pPrDefault><w:pPr><w:bidi/><w:jc w:val="both"/><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:pPrDefault>
</w:docDefaults>
<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/><w:pPr><w:bidi/><w:jc w:val="both"/></w:pPr></w:style>
</w:styles>
)";

// Covers the Hebrew and Arabic blocks, with the Persian letters and digits, and their presentation
// forms. It sees single UTF-16 units, so a character stored as a surrogate pair does not count.
bool IsRightToLeftChar(char16_t c)
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

QByteArray ContentTypes(bool hasPictures)
{
    QByteArray out = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
)";
    // The png type is declared only when build also adds png parts.
    if (hasPictures)
        out += R"(<Default Extension="png" ContentType="image/png"/>
)";
    out += R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>
</Types>
)";
    return out;
}

// Indexes count from 0 and names from 1: index 0 gives rIdPicture1 and media/image1.png.
QString PictureRelId(int index) { return QStringLiteral("rIdPicture%1").arg(index + 1); }
// The path is relative to the word folder, as relationship targets of the document part are; build
// puts "word/" in front for the package entry.
QString PicturePart(int index) { return QStringLiteral("media/image%1.png").arg(index + 1); }

QByteArray DocumentRels(int pictures)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
    w.writeStartDocument(QStringLiteral("1.0"), true);
    // Written before the root element is started, so the declaration lands on the root.
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, QStringLiteral("Relationships"));
    auto rel = [&](const QString& id, const QString& type, const QString& target) {
        w.writeEmptyElement(ns, QStringLiteral("Relationship"));
        w.writeAttribute(QStringLiteral("Id"), id);
        w.writeAttribute(QStringLiteral("Type"), kR + u'/' + type);
        w.writeAttribute(QStringLiteral("Target"), target);
    };
    rel(QStringLiteral("rIdStyles"), QStringLiteral("styles"), QStringLiteral("styles.xml"));
    for (int i = 0; i < pictures; ++i)
        rel(PictureRelId(i), QStringLiteral("image"), PicturePart(i));
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// The val attribute goes to jc, the element opened last, while writeEndElement closes pPr: an
// element from writeEmptyElement takes no end call of its own. The same rule holds throughout the
// picture markup below.
void WriteParagraphProperties(QXmlStreamWriter& w)
{
    w.writeStartElement(kW, QStringLiteral("pPr"));
    w.writeEmptyElement(kW, QStringLiteral("bidi"));
    w.writeEmptyElement(kW, QStringLiteral("jc"));
    w.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("both"));
    w.writeEndElement();
}

void WriteTextRun(QXmlStreamWriter& w, const QString& text)
{
    w.writeStartElement(kW, QStringLiteral("r"));
    // One right-to-left character marks the whole run, so a line mixing Persian and Latin stays a
    // single run. The properties have to come before the run's content.
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return IsRightToLeftChar(c.unicode()); })) {
        w.writeStartElement(kW, QStringLiteral("rPr"));
        w.writeEmptyElement(kW, QStringLiteral("rtl"));
        w.writeEndElement();
    }
    QString chunk;
    // Writes the text gathered so far as one element and does nothing when there is none, as with
    // two tabs in a row. Without xml:space="preserve" a reader may drop spaces at either end.
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        w.writeStartElement(kW, QStringLiteral("t"));
        w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(chunk);
        w.writeEndElement();
        chunk.clear();
    };
    // Tabs and line breaks are elements, not characters, so they split the text: "a", tab, "b"
    // becomes a text element, a tab element and another text element.
    for (const QChar c : text) {
        if (c == u'\t') {
            flush();
            w.writeEmptyElement(kW, QStringLiteral("tab"));
        } else if (c == QChar(0x0B)) {
            flush();
            w.writeEmptyElement(kW, QStringLiteral("br"));
        } else {
            chunk += c;
        }
    }
    flush();
    w.writeEndElement();
}

// Places the picture in the line of text, with cx and cy in EMU. The size is written twice, in
// extent for the layout and in ext for the shape, and both must agree. The order of the elements
// is set by the format and cannot be changed freely.
void WritePictureRun(QXmlStreamWriter& w, int index, qint64 cx, qint64 cy)
{
    const QString id = QString::number(index + 1);
    const QString name = QStringLiteral("Picture %1").arg(index + 1);
    w.writeStartElement(kW, QStringLiteral("r"));
    w.writeStartElement(kW, QStringLiteral("drawing"));
    w.writeStartElement(kWp, QStringLiteral("inline"));
    for (const char* d : { "distT", "distB", "distL", "distR" })
        w.writeAttribute(QLatin1String(d), QStringLiteral("0"));
    w.writeEmptyElement(kWp, QStringLiteral("extent"));
    w.writeAttribute(QStringLiteral("cx"), QString::number(cx));
    w.writeAttribute(QStringLiteral("cy"), QString::number(cy));
    w.writeEmptyElement(kWp, QStringLiteral("docPr"));
    w.writeAttribute(QStringLiteral("id"), id);
    w.writeAttribute(QStringLiteral("name"), name);
    w.writeStartElement(kWp, QStringLiteral("cNvGraphicFramePr"));
    w.writeEmptyElement(kA, QStringLiteral("graphicFrameLocks"));
    w.writeAttribute(QStringLiteral("noChangeAspect"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeStartElement(kA, QStringLiteral("graphic"));
    w.writeStartElement(kA, QStringLiteral("graphicData"));
    w.writeAttribute(QStringLiteral("uri"), kPic);
    w.writeStartElement(kPic, QStringLiteral("pic"));
    w.writeStartElement(kPic, QStringLiteral("nvPicPr"));
    w.writeEmptyElement(kPic, QStringLiteral("cNvPr"));
    w.writeAttribute(QStringLiteral("id"), id);
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("image%1.png").arg(index + 1));
    w.writeEmptyElement(kPic, QStringLiteral("cNvPicPr"));
    w.writeEndElement();
    w.writeStartElement(kPic, QStringLiteral("blipFill"));
    w.writeEmptyElement(kA, QStringLiteral("blip"));
    // Must be the id DocumentRels gives this index, or the picture has no image to show.
    w.writeAttribute(kR, QStringLiteral("embed"), PictureRelId(index));
    w.writeStartElement(kA, QStringLiteral("stretch"));
    w.writeEmptyElement(kA, QStringLiteral("fillRect"));
    w.writeEndElement();
    w.writeEndElement(); // blipFill
    w.writeStartElement(kPic, QStringLiteral("spPr"));
    w.writeStartElement(kA, QStringLiteral("xfrm"));
    w.writeEmptyElement(kA, QStringLiteral("off"));
    w.writeAttribute(QStringLiteral("x"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("y"), QStringLiteral("0"));
    w.writeEmptyElement(kA, QStringLiteral("ext"));
    w.writeAttribute(QStringLiteral("cx"), QString::number(cx));
    w.writeAttribute(QStringLiteral("cy"), QString::number(cy));
    w.writeEndElement(); // xfrm
    w.writeStartElement(kA, QStringLiteral("prstGeom"));
    w.writeAttribute(QStringLiteral("prst"), QStringLiteral("rect"));
    w.writeEmptyElement(kA, QStringLiteral("avLst"));
    w.writeEndElement();
    w.writeEndElement(); // spPr
    w.writeEndElement(); // pic
    w.writeEndElement(); // graphicData
    w.writeEndElement(); // graphic
    w.writeEndElement(); // inline
    w.writeEndElement(); // drawing
    w.writeEndElement(); // r
}

} // namespace

// Drops what the XML cannot hold, so that one stray character does not make the document
// unreadable. Newlines are dropped too: "a", newline, "b" comes out as "ab", so text of several
// lines belongs in addParagraphs.
QString DocxCleanText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            // A pair is one character; half of one is nothing XML can hold.
            if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out += text[i];
                out += text[i + 1];
                ++i;
            }
            continue;
        }
        if (QChar::isLowSurrogate(c))
            continue;
        // 0x0B is not legal in XML either, but it is kept as the mark for a line break, which
        // WriteTextRun replaces with an element.
        if (c == u'\t' || c == 0x0B) {
            out += QChar(c);
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF)
            continue;
        out += QChar(c);
    }
    return out;
}

// The index -1 marks a paragraph without a picture; documentXml tests for it.
void DocxDocument::addParagraph(const QString& text) { m_paragraphs.append({ DocxCleanText(text), -1 }); }

// Takes CR, LF or the pair CR LF as one break each. The text after the last break is added even
// when empty, so "a\r\nb\n" gives "a", "b" and an empty paragraph, and an empty text gives one
// empty paragraph.
void DocxDocument::addParagraphs(const QString& text)
{
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            addParagraph(line);
            line.clear();
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            line += c;
        }
    }
    addParagraph(line);
}

void DocxDocument::addPicture(const QByteArray& png, int widthTwips, int heightTwips)
{
    // Goes in before the paragraph, which takes the last index. Sizes below 1 twip are raised to
    // 1.
    m_pictures.append({ png, qMax(1, widthTwips), qMax(1, heightTwips) });
    m_paragraphs.append({ QString(), int(m_pictures.size() - 1) });
}

// 11906 - 2 * 1440 = 9026 twips between the margins.
int DocxDocument::textWidthTwips() { return kPageWidth - 2 * kMargin; }

QByteArray DocxDocument::documentXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    // Declared ahead of the root element, so the prefixes stand there once and serve the whole
    // part.
    w.writeNamespace(kW, QStringLiteral("w"));
    w.writeNamespace(kR, QStringLiteral("r"));
    w.writeNamespace(kWp, QStringLiteral("wp"));
    w.writeNamespace(kA, QStringLiteral("a"));
    w.writeNamespace(kPic, QStringLiteral("pic"));
    w.writeStartElement(kW, QStringLiteral("document"));
    w.writeStartElement(kW, QStringLiteral("body"));
    for (const Paragraph& p : m_paragraphs) {
        // A paragraph with empty text is still written, with its properties but no run, and so
        // keeps its blank line.
        w.writeStartElement(kW, QStringLiteral("p"));
        WriteParagraphProperties(w);
        if (p.picture >= 0) {
            const Picture& pic = m_pictures[p.picture];
            WritePictureRun(w, p.picture, pic.widthTwips * kEmuPerTwip, pic.heightTwips * kEmuPerTwip);
        } else if (!p.text.isEmpty()) {
            WriteTextRun(w, p.text);
        }
        w.writeEndElement();
    }
    // The section properties must be the last child of the body.
    w.writeStartElement(kW, QStringLiteral("sectPr"));
    w.writeEmptyElement(kW, QStringLiteral("pgSz"));
    w.writeAttribute(kW, QStringLiteral("w"), QString::number(kPageWidth));
    w.writeAttribute(kW, QStringLiteral("h"), QString::number(kPageHeight));
    w.writeEmptyElement(kW, QStringLiteral("pgMar"));
    for (const char* side : { "top", "right", "bottom", "left" })
        w.writeAttribute(kW, QLatin1String(side), QString::number(kMargin));
    for (const char* edge : { "header", "footer" })
        w.writeAttribute(kW, QLatin1String(edge), QStringLiteral("720"));
    w.writeAttribute(kW, QStringLiteral("gutter"), QStringLiteral("0"));
    w.writeEndElement(); // sectPr
    w.writeEndElement(); // body
    w.writeEndElement(); // document
    w.writeEndDocument();
    return out;
}

bool DocxDocument::build(QByteArray* out, QString* error) const
{
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), ContentTypes(!m_pictures.isEmpty()));
    zip.add(QStringLiteral("_rels/.rels"), QByteArray(kRootRels));
    zip.add(QStringLiteral("word/document.xml"), documentXml());
    zip.add(QStringLiteral("word/styles.xml"), QByteArray(kStyles));
    zip.add(QStringLiteral("word/_rels/document.xml.rels"), DocumentRels(int(m_pictures.size())));
    // Uses the same index and PicturePart as DocumentRels, so each relationship target has its
    // file.
    for (int i = 0; i < m_pictures.size(); ++i) {
        // PNG is compressed already.
        zip.add(QStringLiteral("word/") + PicturePart(i), m_pictures[i].png, ZipWriter::Compression::Store);
    }
    return zip.build(out, error);
}
