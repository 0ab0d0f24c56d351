#include "platform/net/HttpGet.h"
#include "core/LateLibrary.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// Beside the program; a build's tests and benchmarks run from other folders and
// find it where the build put it.
QStringList moduleLocations()
{
    QStringList out;
    if (QCoreApplication::instance())
        out << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(ASHVEL_NET_MODULE_NAME));
    out << QStringLiteral(ASHVEL_NET_MODULE_BUILT);
    return out;
}

LateLibrary module(ASHVEL_NET_MODULE_NAME, moduleLocations);
const LateCall<AshvelNetSessionFn> ashvelNetSession(module, "ashvelNetSession");
const LateCall<AshvelNetOnlineFn> ashvelNetOnline(module, "ashvelNetOnline");
}

namespace Net {
std::unique_ptr<HttpSession> session(QString* error)
{
    if (!module.load(error))
        return nullptr;
    return std::unique_ptr<HttpSession>(ashvelNetSession());
}

bool online() { return module.load(nullptr) && ashvelNetOnline(); }
}
