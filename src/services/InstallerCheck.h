#pragma once
#include <QByteArray>
#include <QString>

// Whether a downloaded installer may be started: its size is the one announced
// and it carries the maker's Ed25519 signature, a detached "<address>.sig" of 64
// raw bytes over the installer's bytes.
namespace InstallerCheck {
enum class Verdict { Good, WrongSize, BadSignature, BadKey, Unreadable };

// publicKey: 32 raw bytes. expectedSize < 0 skips the size check. A key that no
// signature can be checked against (see usablePublicKey) gives BadKey.
Verdict verify(const QString& file, qint64 expectedSize, const QByteArray& signature, const QByteArray& publicKey,
    QString* detail = nullptr);

// Whether signatures can be checked against the key: 32 bytes that are not one of
// the points of small order (all zeros among them). With such a key a signature
// anyone can make, such as 0x01 followed by 63 zero bytes, passes for many files.
bool usablePublicKey(const QByteArray& publicKey);

// The built-in public key of the maker (a setting), as raw bytes; empty when it
// is not 64 hex digits.
QByteArray builtInPublicKey();
}
