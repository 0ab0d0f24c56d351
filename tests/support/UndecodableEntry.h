#pragma once
// An archive entry marked as encrypted by the strong encryption, a method libzip
// cannot decode: its flags in the central directory and its local header set to
// 0xffff. Header only, free of the program's layers.
#include <QByteArray>

inline QByteArray WithUndecodableEntry(QByteArray archive, const QByteArray& name)
{
    const auto at16 = [&](qsizetype i) { return int(quint8(archive[i])) | int(quint8(archive[i + 1])) << 8; };
    const auto at32 = [&](qsizetype i) { return qsizetype(quint32(at16(i)) | quint32(at16(i + 2)) << 16); };
    const QByteArray central("PK\x01\x02", 4);
    for (qsizetype i = archive.indexOf(central); i >= 0 && i + 46 <= archive.size();
         i = archive.indexOf(central, i + 46)) {
        const qsizetype nameLength = at16(i + 28);
        if (archive.mid(i + 46, nameLength) != name)
            continue;
        const qsizetype local = at32(i + 42);
        archive[i + 8] = archive[i + 9] = archive[local + 6] = archive[local + 7] = char(0xff);
        return archive;
    }
    return {};
}
