#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// A Word document (.docx, Office Open XML) built whole in memory: paragraphs of
// text and pictures, each paragraph right to left and justified. The package holds
// the document, its styles, the relationships, the content types and every picture
// as a PNG under word/media, so the file stands on its own.
class DocxDocument {
public:
    // One paragraph. Within it a tab stays a tab and a vertical tab (Word's manual
    // line break) becomes a line break; other control characters and characters
    // XML cannot carry are left out.
    void addParagraph(const QString& text = QString());
    // One paragraph per line: CR LF, a lone CR and a lone LF each end a paragraph.
    void addParagraphs(const QString& text);
    // A paragraph holding one picture (PNG bytes) shown at the given size in twips.
    void addPicture(const QByteArray& png, int widthTwips, int heightTwips);

    // The width between the page margins, in twips (A4, margins of one inch).
    static int textWidthTwips();

    bool build(QByteArray* out, QString* error) const;

private:
    struct Paragraph {
        QString text;
        int picture = -1; // index into m_pictures, or -1 for text
    };
    struct Picture {
        QByteArray png;
        int widthTwips = 0;
        int heightTwips = 0;
    };
    QByteArray documentXml() const;
    QList<Paragraph> m_paragraphs;
    QList<Picture> m_pictures;
};

// The text as one paragraph will carry it: tabs and line breaks kept, every other
// character XML 1.0 cannot hold or that is a control character left out.
QString DocxCleanText(const QString& text);
