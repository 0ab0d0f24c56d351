#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>

// Persian text folded for comparison: presentation forms back to their letters
// (NFKC), and the Arabic and Persian spellings of yeh and kaf made one, since a
// font may draw either with the same glyph. Words of a line may come out in
// another order around punctuation: compare words or phrases without it.
inline QString FoldPersian(const QString& text)
{
    QString t = text.normalized(QString::NormalizationForm_KC);
    t.replace(QChar(0x064A), QChar(0x06CC)); // yeh
    t.replace(QChar(0x0649), QChar(0x06CC)); // alef maksura
    t.replace(QChar(0x0643), QChar(0x06A9)); // kaf
    // pdftotext wraps right-to-left runs in embedding marks.
    for (char16_t mark : { 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069 })
        t.remove(QChar(mark));
    return t;
}

// The text of a PDF as pdftotext reads it, one string per page, folded with
// FoldPersian; compare it with folded expectations. keepLayout: each printed line
// stays one line, its words left to right as on paper.
inline QStringList PdfPages(const QString& pdfFile, QString* error = nullptr, bool keepLayout = false)
{
    QStringList args { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfFile, QStringLiteral("-") };
    if (keepLayout)
        args.prepend(QStringLiteral("-layout"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pdftotext failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return {};
    }
    const QString text = FoldPersian(QString::fromUtf8(p.readAllStandardOutput()));
    QStringList pages = text.split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The number of pages of a PDF (pdfinfo), -1 when it cannot be read.
inline int PdfPageCount(const QString& pdfFile)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), { pdfFile });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}
