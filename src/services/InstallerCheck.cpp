#include "services/InstallerCheck.h"

#include "core/BidiText.h"
#include "core/Reason.h"
#include "core/Settings.h"

#include <QFile>

#include <openssl/evp.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The points of small order on the curve, by their y coordinate (the top bit, the
// sign of x, is left out): 0 and 1, the two y of the points of order 8, p - 1, and
// the encodings of 0 and 1 that are not reduced (p and p + 1).
constexpr unsigned char SmallOrder[][32] = {
    { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 },
    { 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00 },
    { 0x26, 0xe8, 0x95, 0x8f, 0xc2, 0xb2, 0x27, 0xb0, 0x45, 0xc3, 0xf4, 0x89, 0xf2, 0xef, 0x98, 0xf0, 0xd5, 0xdf, 0xac,
        0x05, 0xd3, 0xc6, 0x33, 0x39, 0xb1, 0x38, 0x02, 0x88, 0x6d, 0x53, 0xfc, 0x05 },
    { 0xc7, 0x17, 0x6a, 0x70, 0x3d, 0x4d, 0xd8, 0x4f, 0xba, 0x3c, 0x0b, 0x76, 0x0d, 0x10, 0x67, 0x0f, 0x2a, 0x20, 0x53,
        0xfa, 0x2c, 0x39, 0xcc, 0xc6, 0x4e, 0xc7, 0xfd, 0x77, 0x92, 0xac, 0x03, 0x7a },
    { 0xec, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f },
    { 0xed, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f },
    { 0xee, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f },
};
}

namespace InstallerCheck {
bool usablePublicKey(const QByteArray& publicKey)
{
    // The length is tested first because the loop reads bytes 0 to 31 of the key.
    if (publicKey.size() != 32)
        return false;
    const auto* key = reinterpret_cast<const unsigned char*>(publicKey.constData());
    for (const auto& point : SmallOrder) {
        // The sign bit of x is masked off the last byte, so one row covers both signs: a key that
        // ends in 0xff is compared as 0x7f.
        if (std::memcmp(key, point, 31) == 0 && (key[31] & 0x7f) == point[31])
            return false;
    }
    return true;
}

QByteArray builtInPublicKey()
{
    const QByteArray hex(Settings::UpdatePublicKeyHex);
    const QByteArray raw = QByteArray::fromHex(hex);
    // An empty result is not 32 bytes long, so verify answers it with BadKey.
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
        say(u"کليد عمومي سازنده 32 بايت نيست."_s);
        return Verdict::BadKey;
    }
    if (!usablePublicKey(publicKey)) {
        say(u"کليد عمومي سازنده جاي خالي کليد است و هيچ امضايي با آن بررسي نمي شود."_s);
        return Verdict::BadKey;
    }
    QFile f(file);
    const QString unreadable = u"فايل %1 خوانده نشد."_s.arg(Reason::quotedPath(file));
    if (!f.open(QIODevice::ReadOnly)) {
        say(Reason::withDetail(unreadable, f.errorString()));
        return Verdict::Unreadable;
    }
    const qint64 size = f.size();
    if (expectedSize >= 0 && size != expectedSize) {
        say(u"اندازه فايل %1 بايت است، نه %2 بايت."_s.arg(size).arg(expectedSize));
        return Verdict::WrongSize;
    }
    if (signature.size() != 64) {
        say(u"امضاي فايل 64 بايت نيست."_s);
        return Verdict::BadSignature;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
            reinterpret_cast<const unsigned char*>(publicKey.constData()), size_t(publicKey.size())),
        &EVP_PKEY_free);
    if (!key) {
        say(u"کليد عمومي سازنده کليد %1 نيست."_s.arg(BidiText::ltr(u"Ed25519"_s)));
        return Verdict::BadKey;
    }
    // Ed25519 signs the message whole: the file is mapped, not read into memory.
    const uchar* bytes = size > 0 ? f.map(0, size) : nullptr;
    static const uchar empty = 0;
    if (size > 0 && !bytes) {
        say(Reason::withDetail(unreadable, f.errorString()));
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
        say(u"امضا با اين فايل نمي خواند."_s);
        return Verdict::BadSignature;
    }
    return Verdict::Good;
}
}
