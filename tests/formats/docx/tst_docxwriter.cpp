/*
 * Builds documents with DocxDocument in memory, unpacks the bytes again and compares what a reader
 * of the format would find. Unzip() splits the package into parts by name, WellFormed() checks the
 * XML of a part, Relationships() maps ids to targets, and Paragraphs() boils the document down to
 * texts, direction, alignment and picture ids. The first test follows the links between the parts;
 * the others look at how text is filtered, how it is split into paragraphs, and what is left out
 * when there is no picture.
 */
#include "formats/docx/DocxWriter.h"
#include "formats/zip/Zip.h"

#include <QMap>
#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString kW = u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s;
const QString kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;

// A tiny valid PNG (1 x 1, white) is all a picture part needs for these checks.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4//8/AAX+Av4N70a4AAAAAElFTkSuQmCC");

// The parts can be relied on only when error is empty; an entry that fails to read is still listed
// by name.
struct Package {
    QMap<QString, QByteArray> parts;
    QString error;
};

Package Unzip(const QByteArray& bytes)
{
    Package p;
    ZipReader zip;
    if (zip.openData(bytes) != ZipError::None) {
        p.error = u"not a zip"_s;
        return p;
    }
    for (qint64 i = 0; i < zip.entryCount(); ++i) {
        QByteArray data;
        if (zip.read(i, &data) != ZipError::None)
            p.error = u"entry %1 unreadable"_s.arg(i);
        p.parts.insert(zip.entry(i).name, data);
    }
    return p;
}

// Stricter than plain XML: a document type declaration can be well-formed but is refused, since
// package parts may not have one. The why pointer must not be null and is written only when the
// result is false.
bool WellFormed(const QByteArray& xml, QString* why)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.tokenType() == QXmlStreamReader::DTD) {
            *why = u"document type declaration"_s;
            return false;
        }
    }
    if (r.hasError())
        *why = r.errorString();
    return !r.hasError();
}

// Relationship id -> target, of one .rels part.
QMap<QString, QString> Relationships(const QByteArray& xml)
{
    QMap<QString, QString> out;
    QXmlStreamReader r(xml);
    while (r.readNextStartElement()) {
        // The root is entered rather than skipped, because the relationships are its children.
        if (r.name() == u"Relationships")
            continue;
        if (r.name() == u"Relationship")
            out.insert(r.attributes().value(u"Id"_s).toString(), r.attributes().value(u"Target"_s).toString());
        // Moves past the end of the child so that the next call finds its sibling. Without it, the
        // next call would meet the child's end tag, return false and end the loop after one
        // relationship.
        r.skipCurrentElement();
    }
    return out;
}

struct ParagraphSeen {
    QString text; // w:t texts, a tab as "\t", a break as "\v"
    bool bidi = false;
    QString jc;
    QStringList embeds; // r:embed of pictures
};

QList<ParagraphSeen> Paragraphs(const QByteArray& documentXml)
{
    QList<ParagraphSeen> out;
    QXmlStreamReader r(documentXml);
    ParagraphSeen* p = nullptr;
    bool inPPr = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (r.namespaceUri() == kW && r.name() == u"p") {
                out.append(ParagraphSeen());
                // Appending can move the elements, so the pointer is taken anew after it.
                p = &out.last();
            } else if (!p) {
                continue;
            } else if (r.name() == u"pPr") {
                inPPr = true;
            } else if (inPPr && r.name() == u"bidi") {
                // Direction and alignment count only inside the paragraph properties; elements of
                // the same name elsewhere are passed over.
                p->bidi = true;
            } else if (inPPr && r.name() == u"jc") {
                p->jc = r.attributes().value(kW, u"val"_s).toString();
            } else if (r.name() == u"t") {
                // Reads through the closing tag and appends, so the texts of several runs join in
                // document order.
                p->text += r.readElementText();
            } else if (r.name() == u"tab") {
                p->text += u'\t';
            } else if (r.name() == u"br") {
                p->text += u'\v';
            } else if (r.name() == u"blip") {
                p->embeds << r.attributes().value(kRel, u"embed"_s).toString();
            }
        } else if (r.isEndElement() && r.name() == u"pPr") {
            inPPr = false;
        }
    }
    return out;
}

} // namespace

class TstDocxWriter : public QObject {
    Q_OBJECT

private slots:
    void packageHangsTogether();
    void texts_data();
    void texts();
    void lineBreaks_data();
    void lineBreaks();
    void withoutPicture();
};

void TstDocxWriter::packageHangsTogether()
{
    DocxDocument doc;
    doc.addParagraph();
    doc.addPicture(kPng, 9000, 6000);
    doc.addParagraph();
    // The two line breaks split this into three paragraphs, the middle one empty. With two
    // pictures and two empty paragraphs that makes seven: pictures at index 1 and 6, this text at
    // 3 to 5.
    doc.addParagraphs(u"كد آزمودني: 12 & <b>\r\n\r\nتفسير"_s);
    doc.addPicture(kPng, 100, 100);
    QByteArray bytes;
    QString error;
    QVERIFY2(doc.build(&bytes, &error), qPrintable(error));
    const Package pkg = Unzip(bytes);
    QVERIFY2(pkg.error.isEmpty(), qPrintable(pkg.error));

    // Listed in the sorted order in which QMap returns its keys: "[" comes before "_", which comes
    // before "w".
    const QStringList expected { u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"word/_rels/document.xml.rels"_s,
        u"word/document.xml"_s, u"word/media/image1.png"_s, u"word/media/image2.png"_s, u"word/styles.xml"_s };
    QCOMPARE(pkg.parts.keys(), expected);
    QCOMPARE(pkg.parts.value(u"word/media/image1.png"_s), kPng);

    for (auto it = pkg.parts.cbegin(); it != pkg.parts.cend(); ++it) {
        if (!it.key().endsWith(u".xml"_s) && !it.key().endsWith(u".rels"_s))
            continue;
        QString why;
        QVERIFY2(WellFormed(it.value(), &why), qPrintable(it.key() + u": "_s + why));
    }

    // Every part but the content types is named there, by its extension or by itself.
    const QByteArray types = pkg.parts.value(u"[Content_Types].xml"_s);
    QVERIFY(types.contains("Extension=\"rels\""));
    QVERIFY(types.contains("Extension=\"png\" ContentType=\"image/png\""));
    QVERIFY(types.contains(
        "PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\""));
    QVERIFY(types.contains("PartName=\"/word/styles.xml\""));

    const auto root = Relationships(pkg.parts.value(u"_rels/.rels"_s));
    QCOMPARE(root.values(), QStringList { u"word/document.xml"_s });
    // These targets are relative to the word folder, hence the prefix added before the lookup.
    const auto rels = Relationships(pkg.parts.value(u"word/_rels/document.xml.rels"_s));
    for (const QString& target : rels)
        QVERIFY2(pkg.parts.contains(u"word/"_s + target), qPrintable(target));

    const auto paragraphs = Paragraphs(pkg.parts.value(u"word/document.xml"_s));
    QCOMPARE(paragraphs.size(), 7);
    QStringList embeds;
    for (const ParagraphSeen& p : paragraphs) {
        QVERIFY(p.bidi);
        QCOMPARE(p.jc, u"both"_s);
        embeds << p.embeds;
    }
    // The same image bytes added twice still give two pictures with different ids.
    QCOMPARE(embeds.size(), 2);
    QVERIFY(embeds[0] != embeds[1]);
    for (const QString& id : embeds)
        QVERIFY2(rels.contains(id), qPrintable(id));
    QCOMPARE(paragraphs[1].embeds.size(), 1);
    QCOMPARE(paragraphs[3].text, u"كد آزمودني: 12 & <b>"_s);
    QCOMPARE(paragraphs[4].text, QString());
    QCOMPARE(paragraphs[5].text, u"تفسير"_s);
}

// What one paragraph keeps of a text.
void TstDocxWriter::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("markup characters") << u"a & b < c > d \" e ' f ]]> g"_s << u"a & b < c > d \" e ' f ]]> g"_s;
    QTest::newRow("blanks at the ends") << u"  x  "_s << u"  x  "_s;
    QTest::newRow("tab") << u"a\tb"_s << u"a\tb"_s;
    // The document holds a break element here, which Paragraphs() turns back into a vertical tab,
    // so both columns look alike.
    QTest::newRow("vertical tab: line break") << u"a\vb"_s << u"a\vb"_s;
    // XML 1.0 forbids the first four of these; 7F and 85 are allowed by it but are dropped as
    // well.
    QTest::newRow("controls") << u"a\x01\x08\x0c\x1b\x7f\u0085b"_s << u"ab"_s;
    QTest::newRow("nul") << QString(u"a"_s + QChar(0) + u"b"_s) << u"ab"_s;
    QTest::newRow("non-characters") << u"a\uFFFE\uFFFFb"_s << u"ab"_s;
    // Put together from QChar values because a string literal cannot name a surrogate. Only halves
    // without a partner go; the pair in the next row stays.
    QTest::newRow("lone surrogates") << QString(u"a"_s + QChar(0xD800) + u"b"_s + QChar(0xDC00)) << u"ab"_s;
    QTest::newRow("pair kept") << u"a\U0001F600b"_s << u"a\U0001F600b"_s;
    QTest::newRow("persian and digits") << u"سن: 34  -  جنس: زن"_s << u"سن: 34  -  جنس: زن"_s;
}

void TstDocxWriter::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    DocxDocument doc;
    doc.addParagraph(text);
    QByteArray bytes;
    QVERIFY(doc.build(&bytes, nullptr));
    const QByteArray xml = Unzip(bytes).parts.value(u"word/document.xml"_s);
    QString why;
    QVERIFY2(WellFormed(xml, &why), qPrintable(why));
    const auto paragraphs = Paragraphs(xml);
    QCOMPARE(paragraphs.size(), 1);
    QCOMPARE(paragraphs[0].text, kept);
}

void TstDocxWriter::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("CR LF") << u"a\r\nb"_s << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("lone LF") << u"a\nb"_s << QStringList { u"a"_s, u"b"_s };
    QTest::newRow("lone CR") << u"a\rb"_s << QStringList { u"a"_s, u"b"_s };
    // Only CR followed by LF counts as one break, so this order gives two breaks with an empty
    // paragraph between them.
    QTest::newRow("LF CR is two") << u"a\n\rb"_s << QStringList { u"a"_s, u""_s, u"b"_s };
    QTest::newRow("empty lines kept") << u"a\r\n\r\n\r\nb"_s << QStringList { u"a"_s, u""_s, u""_s, u"b"_s };
    QTest::newRow("trailing break") << u"a\r\n"_s << QStringList { u"a"_s, u""_s };
    // Empty text still gives one paragraph, in line with n breaks giving n + 1.
    QTest::newRow("nothing") << QString() << QStringList { QString() };
}

void TstDocxWriter::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, paragraphs);
    DocxDocument doc;
    doc.addParagraphs(text);
    QByteArray bytes;
    QVERIFY(doc.build(&bytes, nullptr));
    QStringList seen;
    // Paragraphs() returns its list by value, so the list outlives the temporary package it was
    // read from.
    for (const ParagraphSeen& p : Paragraphs(Unzip(bytes).parts.value(u"word/document.xml"_s)))
        seen << p.text;
    QCOMPARE(seen, paragraphs);
}

void TstDocxWriter::withoutPicture()
{
    DocxDocument doc;
    doc.addParagraph(u"x"_s);
    QByteArray bytes;
    QVERIFY(doc.build(&bytes, nullptr));
    const Package pkg = Unzip(bytes);
    // The png type is declared only when there is a picture, and a single relationship remains.
    QVERIFY(!pkg.parts.value(u"[Content_Types].xml"_s).contains("png"));
    QVERIFY(Relationships(pkg.parts.value(u"word/_rels/document.xml.rels"_s)).size() == 1);
}

// Runs with QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstDocxWriter)
#include "tst_docxwriter.moc"
