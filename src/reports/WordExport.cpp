#include "reports/WordExport.h"

#include "formats/StagedFile.h"
#include "formats/docx/DocxWriter.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace WordExport {

QString SingleText(const QString& identityLine, const QString& savedInterpretation)
{
    return identityLine + u"\r\n\r\n"_s + savedInterpretation;
}

QString PairText(const QString& firstIdentityLine, const QString& secondIdentityLine)
{
    return firstIdentityLine + u"\r\n\r\n"_s + secondIdentityLine;
}

QImage PictureOf(const QImage& capture, ProfileChartKind kind)
{
    if (capture.isNull())
        return capture;
    const int boxWidth = kind == ProfileChartKind::Norm ? 13410 : 13230;
    const int boxHeight = 8730;
    const double ratio = capture.devicePixelRatio();
    const int w = qMin(capture.width(), qRound(boxWidth / 15.0 * ratio));
    const int h = qMin(capture.height(), qRound(boxHeight / 15.0 * ratio));
    QImage out = capture.copy(0, 0, w, h);
    out.setDevicePixelRatio(ratio);
    return out;
}

namespace {
    // The same pixels without an alpha channel when every pixel is opaque.
    QImage Opaque(const QImage& picture)
    {
        if (!picture.hasAlphaChannel())
            return picture;
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                if (qAlpha(line[x]) != 255)
                    return picture;
            }
        }
        QImage rgb = argb.convertToFormat(QImage::Format_RGB32);
        rgb.setDevicePixelRatio(picture.devicePixelRatio());
        return rgb;
    }
}

bool Build(const QImage& picture, const QString& text, QByteArray* out, QString* error)
{
    if (picture.isNull()) {
        if (error)
            *error = u"تصويري براي گذاشتن در سند نيست."_s;
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Lossless at zlib's strongest level (Qt's PNG quality 0; 90 would be level 0, the
    // pixels stored almost as they are), without an alpha channel a window never uses.
    if (!Opaque(picture).save(&buffer, "PNG", 0)) {
        if (error)
            *error = u"تصوير به قالب PNG درنيامد."_s;
        return false;
    }
    // At the screen's size (15 twips to a pixel), made smaller to fit between the margins.
    const double ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    double width = picture.width() / ratio * 15, height = picture.height() / ratio * 15;
    const double room = DocxDocument::textWidthTwips();
    if (width > room) {
        height = height * room / width;
        width = room;
    }
    DocxDocument doc;
    doc.addParagraph();
    doc.addPicture(png, qRound(width), qRound(height));
    doc.addParagraph();
    doc.addParagraphs(text);
    return doc.build(out, error);
}

QString DefaultFileName(const QString& code)
{
    static const QString refused = u"/\\:*?\"<>|"_s;
    QString stem;
    for (const QChar c : code) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || refused.contains(c) || c.isSpace())
            stem += u'_';
        else
            stem += c;
    }
    // A name of dots alone would be a folder step; a leading dot hides the file.
    while (stem.startsWith(u'.'))
        stem[0] = u'_';
    stem = stem.left(80);
    return u"Ashvel-"_s + stem + u".docx"_s;
}

bool Save(const QString& path, const QByteArray& document, QString* error)
{
    return StagedFile::save(path, document, error);
}

}
