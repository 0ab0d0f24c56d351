#include "services/InstallerCheck.h"

#include "core/Settings.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace InstallerCheck {
QByteArray builtInPublicKey()
{
    const QByteArray hex(Settings::UpdatePublicKeyHex);
    const QByteArray raw = QByteArray::fromHex(hex);
    return hex.size() == 64 && raw.size() == 32 ? raw : QByteArray();
}

Verdict verify(
    const QString& file, qint64 expectedSize, const QByteArray& signature, const QByteArray& publicKey, QString* detail)
{
    auto say = [detail](const QString& s) {
        if (detail)
            *detail = s;
    };
    if (publicKey.size() != 32) {
        say(QStringLiteral("The public key is not 32 bytes."));
        return Verdict::BadKey;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        say(f.errorString());
        return Verdict::Unreadable;
    }
    const qint64 size = f.size();
    if (expectedSize >= 0 && size != expectedSize) {
        say(QStringLiteral("%1 bytes instead of %2.").arg(size).arg(expectedSize));
        return Verdict::WrongSize;
    }
    if (signature.size() != 64) {
        say(QStringLiteral("The signature is not 64 bytes."));
        return Verdict::BadSignature;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(publicKey.constData()), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) {
        say(QStringLiteral("The public key is not an Ed25519 key."));
        return Verdict::BadKey;
    }
    // Ed25519 signs the message whole: the file is mapped, not read into memory.
    const uchar* bytes = size > 0 ? f.map(0, size) : nullptr;
    static const uchar empty = 0;
    if (size > 0 && !bytes) {
        say(f.errorString());
        return Verdict::Unreadable;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const bool good = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1
        && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), bytes ? bytes : &empty, size_t(size))
            == 1;
    if (bytes)
        f.unmap(const_cast<uchar*>(bytes));
    if (!good) {
        say(QStringLiteral("The signature does not match the file."));
        return Verdict::BadSignature;
    }
    return Verdict::Good;
}
}
