#include "platform/SystemServices.h"
#include "core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QLockFile>
#include <QNetworkInterface>
#include <memory>

bool IsInternetConnected()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto f = i.flags();
        if (!(f & QNetworkInterface::IsUp) || !(f & QNetworkInterface::IsRunning)
            || (f & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : i.addressEntries())
            if (!e.ip().isLoopback() && !e.ip().isLinkLocal() && !e.ip().isNull())
                return true;
    }
    return false;
}

namespace SingleInstance {
bool anotherIsRunning()
{
    static std::unique_ptr<QLockFile> lock;
    if (lock)
        return false;
    const QByteArray key = QCryptographicHash::hash(
        QFileInfo(ProgramFolder::path()).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1)
                               .toHex()
                               .left(16);
    auto l = std::make_unique<QLockFile>(
        QDir::temp().filePath(QStringLiteral("ashvel-%1.lock").arg(QString::fromLatin1(key))));
    l->setStaleLockTime(0);
    if (!l->tryLock(0))
        return true;
    lock = std::move(l);
    return false;
}
}

void InstallFontSubstitutions()
{
    const QStringList persian
        = { QStringLiteral("Nazli"), QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Noto Sans Arabic") };
    QFont::insertSubstitutions(QStringLiteral("B Nazanin"), persian);
    QFont::insertSubstitutions(
        QStringLiteral("B Mitra"), { QStringLiteral("Noto Naskh Arabic"), QStringLiteral("Nazli") });
    QFont::insertSubstitutions(
        QStringLiteral("B Titr"), { QStringLiteral("Titr"), QStringLiteral("Noto Naskh Arabic") });
    // The Latin families too: left to fontconfig, they would follow the desktop's language
    // (DejaVu Sans on a Persian desktop, Noto Sans elsewhere) and the windows, prints and
    // exported pictures would change with it.
    const QStringList latin
        = { QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic") };
    for (const char* family : { "Arial", "MS Sans Serif", "Tahoma", "Segoe UI" })
        QFont::insertSubstitutions(QString::fromLatin1(family), latin);
}
