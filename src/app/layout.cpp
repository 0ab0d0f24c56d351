// Lays out the program folder beside the executable at build time.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "data/ProgramFolderSetup.h"
#include "formats/xlsx/TemplateWriter.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ashvel-layout FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QString error;
    if (!ProgramFolderSetup::layOutProgramFolder(folder, &error)) {
        std::fprintf(stderr, "ashvel-layout: %s\n", qPrintable(error));
        return 1;
    }
    // The blank answer template a clinic fills and imports.
    const QString templ = QDir(folder).filePath(QStringLiteral("Ashvel-Template.xlsx"));
    if (!QFile::exists(templ)) {
        const QString temp = templ + QStringLiteral(".new");
        if (!WriteBlankTemplate(temp, &error) || !QFile::rename(temp, templ)) {
            QFile::remove(temp);
            std::fprintf(stderr, "ashvel-layout: %s\n", qPrintable(error));
            return 1;
        }
    }
    return 0;
}
