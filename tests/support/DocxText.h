#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include "formats/zip/Zip.h"

// The body of a Word file as its reader meets it: one string per paragraph, the text
// of its runs joined, "[picture]" where a picture stands; { "<unreadable>" } when the
// package or its body cannot be read.
inline QStringList DocxParagraphsOf(const ZipReader& zip, ZipError opened)
{
    QByteArray xml;
    if (opened != ZipError::None || zip.read(QStringLiteral("word/document.xml"), &xml) != ZipError::None)
        return { QStringLiteral("<unreadable>") };
    QStringList out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"p")
            out << QString();
        else if (r.isStartElement() && r.name() == u"t")
            out.last() += r.readElementText();
        else if (r.isStartElement() && r.name() == u"blip")
            out.last() += QStringLiteral("[picture]");
    }
    return out;
}

inline QStringList DocxParagraphs(const QByteArray& docx)
{
    ZipReader zip;
    const ZipError opened = zip.openData(docx);
    return DocxParagraphsOf(zip, opened);
}

inline QStringList DocxFileParagraphs(const QString& path)
{
    ZipReader zip;
    const ZipError opened = zip.open(path);
    return DocxParagraphsOf(zip, opened);
}
