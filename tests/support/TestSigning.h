#pragma once
// An Ed25519 key pair made at run time, to sign what a test server hands out, and
// the signature anyone can make for a key of small order.
#include <QByteArray>

#include <openssl/evp.h>

class TestSigner {
public:
    TestSigner()
    {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &m_key) != 1)
            qFatal("no Ed25519 key");
        EVP_PKEY_CTX_free(ctx);
    }
    ~TestSigner() { EVP_PKEY_free(m_key); }
    TestSigner(const TestSigner&) = delete;
    TestSigner& operator=(const TestSigner&) = delete;

    QByteArray publicKey() const
    {
        QByteArray raw(32, 0);
        size_t len = 32;
        EVP_PKEY_get_raw_public_key(m_key, reinterpret_cast<unsigned char*>(raw.data()), &len);
        return raw;
    }
    QByteArray sign(const QByteArray& message) const
    {
        QByteArray sig(64, 0);
        size_t len = 64;
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
            reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
        EVP_MD_CTX_free(ctx);
        return sig;
    }

private:
    EVP_PKEY* m_key = nullptr;
};

// The signature nobody has to sign: R the neutral point, S zero.
inline QByteArray ForgedSignature() { return QByteArray(1, '\x01') + QByteArray(63, '\0'); }

// What OpenSSL alone says of a signature, without the program's check of the key.
inline bool OpenSslAccepts(const QByteArray& key, const QByteArray& signature, const QByteArray& message)
{
    EVP_PKEY* k = EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    if (!k)
        return false;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, k) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.constData()),
               size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
               size_t(message.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(k);
    return ok;
}

// `file` padded with blanks until OpenSSL takes the forged signature for it with the
// key; empty when a few hundred blanks do not do it.
inline QByteArray ForgeableWith(const QByteArray& key, QByteArray file)
{
    for (int pad = 0; pad < 256; ++pad, file.append(' ')) {
        if (OpenSslAccepts(key, ForgedSignature(), file))
            return file;
    }
    return {};
}
