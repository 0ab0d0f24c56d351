// Lays out the program folder beside the executable at build time.
#include <QCoreApplication>
#include <cstdio>

#include "Layout.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ashvel-layout FOLDER\n");
        return 2;
    }
    QString error;
    if (!Layout::layOutProgramFolder(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "ashvel-layout: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
