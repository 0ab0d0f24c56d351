#include "platform/net/Downloader.h"

#include <QAuthenticator>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStorageInfo>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {
// A cancel is noticed between two chunks and progress is worked out after each, so this size sets
// how finely both act.
constexpr qint64 kChunk = 1024;

QString statusLine(QNetworkReply* reply, int status)
{
    const bool h2 = reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QString line = QStringLiteral("HTTP/%1 %2").arg(h2 ? QStringLiteral("2") : QStringLiteral("1.1")).arg(status);
    if (!reason.isEmpty())
        line += u' ' + reason;
    return line + u'\r';
}

// The deepest folder of a path that exists, so the free space of a folder that is
// still to be made is measured on the disk it will be made on.
QString existingAncestor(QString folder)
{
    QFileInfo fi(folder);
    while (!fi.exists()) {
        const QString up = fi.absolutePath();
        // The root is its own parent, so the climb ends there whatever exists.
        if (up == fi.absoluteFilePath())
            break;
        fi = QFileInfo(up);
    }
    return fi.absoluteFilePath();
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
}

Downloader::Downloader(int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_timeoutMs(timeoutMs)
{
}

Downloader::~Downloader()
{
    // Leaving mid-download: stop without a word and leave no partial file behind.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (m_writing) {
        m_file.close();
        QFile::remove(m_file.fileName());
    }
}

QString Downloader::partialPath(const QString& destination) { return destination + QStringLiteral(".part"); }

bool Downloader::DownloadFile(
    const QUrl& url, const QString& destination, const QString& userName, const QString& password)
{
    if (m_reply)
        return false;
    m_cancelRequested = false;
    m_headersChecked = false;
    m_writing = false;
    m_errorRaised = false;
    m_expected = 0;
    m_received = 0;
    m_lastPercent = -1;
    m_url = url;
    m_destination = destination;
    m_user = userName;
    m_password = password;
    emit DownloadEvents(QStringLiteral("Getting file information"));
    if (m_cancelRequested) {
        emit finished(false);
        return true;
    }

    if (!m_nam) {
        m_nam = new QNetworkAccessManager(this);
        connect(m_nam, &QNetworkAccessManager::authenticationRequired, this,
            [this](QNetworkReply* reply, QAuthenticator* auth) {
                // One try with the given name; a refusal then arrives as 401.
                if (reply == m_reply && !m_user.isEmpty() && !reply->property("ashvelAuthTried").toBool()) {
                    reply->setProperty("ashvelAuthTried", true);
                    auth->setUser(m_user);
                    auth->setPassword(m_password);
                }
            });
    }
    QNetworkRequest req(url);
    req.setRawHeader("Range", "bytes=0-");
    // The announced length must be the length of the bytes that reach the file.
    req.setRawHeader("Accept-Encoding", "identity");
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(m_timeoutMs);
    m_reply = m_nam->get(req);
    m_reply->setReadBufferSize(0);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Downloader::onHeaders);
    connect(m_reply, &QIODevice::readyRead, this, &Downloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::onFinished);
    return true;
}

void Downloader::Cancel()
{
    m_cancelRequested = true;
    if (!m_reply)
        return;
    // Aborted from the event loop, never from inside one of our own handlers.
    QPointer<QNetworkReply> reply = m_reply;
    QMetaObject::invokeMethod(
        this,
        [this, reply] {
            if (reply && reply == m_reply)
                reply->abort();
        },
        Qt::QueuedConnection);
}

void Downloader::fail(const QString& text)
{
    // Tells an error from a plain cancel, so end() adds no second message. The Cancel() below then
    // switches off the remaining steps.
    m_errorRaised = true;
    emit DownloadErrors(text);
    Cancel();
}

void Downloader::writeFailed(const QString& description, int number)
{
    fail(QStringLiteral("Cannot write file to disk.\r\rError %1: %2").arg(number).arg(description));
}

void Downloader::onHeaders()
{
    if (!m_reply || m_headersChecked || m_cancelRequested)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    if (isRedirect(status.toInt()) && m_reply->hasRawHeader("Location"))
        return; // the redirected request brings its own headers
    checkHeaders();
}

bool Downloader::checkHeaders()
{
    m_headersChecked = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (status) {
    case 200:
    case 206:
        break;
    case 204:
        fail(QStringLiteral("Nothing to download!"));
        return false;
    case 401:
        fail(QStringLiteral("Authorization failed!"));
        return false;
    case 404:
        fail(QStringLiteral("The file, \"%1\" was not found!").arg(m_url.toString()));
        return false;
    default:
        fail(QStringLiteral("The server returned the following response:\r\r") + statusLine(m_reply, status));
        return false;
    }
    if (status == 206) {
        // We asked from byte 0; a part from anywhere else is not this file.
        const QByteArray range = m_reply->rawHeader("Content-Range").trimmed();
        if (!range.isEmpty() && !range.startsWith("bytes 0-")) {
            fail(QStringLiteral("The server returned the following response:\r\r") + statusLine(m_reply, status));
            return false;
        }
    }
    bool ok = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    if (!ok || length <= 0) {
        fail(QStringLiteral("Nothing to download!"));
        return false;
    }
    m_expected = length;

    const QFileInfo dest(m_destination);
    const QStorageInfo disk(existingAncestor(dest.absolutePath()));
    if (disk.isValid() && disk.isReady() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < m_expected) {
        fail(QStringLiteral("There is not enough free space on disk for this file."));
        return false;
    }
    return openPartial();
}

bool Downloader::openPartial()
{
    const QFileInfo dest(m_destination);
    const QString folder = dest.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        // Only the last level, as a person would expect of "save into this folder".
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) {
            // Kept at once, since later calls may overwrite errno.
            const int e = errno;
            writeFailed(QString::fromLocal8Bit(std::strerror(e)), e);
            return false;
        }
    }
    // Found out now, because renaming onto a folder would fail only after the whole transfer.
    if (dest.isDir() || m_destination.endsWith(u'/')) {
        writeFailed(QString::fromLocal8Bit(std::strerror(EISDIR)), EISDIR);
        return false;
    }
    m_file.setFileName(partialPath(m_destination));
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        writeFailed(m_file.errorString(), int(m_file.error()));
        return false;
    }
    // From here on, end() or the destructor has to close the partial file and rename or remove it.
    m_writing = true;
    m_received = 0;
    return true;
}

void Downloader::onReadyRead()
{
    if (!m_reply)
        return;
    if (!m_headersChecked && !m_cancelRequested)
        onHeaders();
    if (m_writing && !m_cancelRequested)
        writeAvailable();
}

void Downloader::writeAvailable()
{
    char buf[kChunk];
    while (!m_cancelRequested && m_reply->isOpen()) {
        const qint64 n = m_reply->read(buf, kChunk);
        if (n <= 0)
            break;
        if (m_file.write(buf, n) != n) {
            writeFailed(m_file.errorString(), int(m_file.error()));
            return;
        }
        m_received += n;
        reportProgress();
    }
}

void Downloader::reportProgress()
{
    // Half goes to the even neighbour, as the percentage has always been rounded.
    const int percent = int(std::nearbyint(double(m_received) / double(m_expected) * 100.0));
    // Starting from -1 lets 0 be sent too. 3 of 8 bytes is 37.5 and gives 38, 1 of 8 is 12.5 and
    // gives 12. 999 of 1000 already gives 100, so 100 does not mean complete.
    if (percent == m_lastPercent)
        return;
    m_lastPercent = percent;
    emit DownloadProgress(QString::number(percent));
}

void Downloader::onFinished()
{
    if (!m_reply)
        return;
    if (!m_headersChecked && !m_cancelRequested) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            checkHeaders();
        else
            fail(QStringLiteral("Cannot establish connection."));
    }
    if (m_writing && !m_cancelRequested)
        writeAvailable();
    end();
}

void Downloader::end()
{
    QNetworkReply* reply = m_reply;
    bool complete = false;
    if (m_writing) {
        if (!m_file.flush() && !m_errorRaised && !m_cancelRequested)
            writeFailed(m_file.errorString(), int(m_file.error()));
        m_file.close();
        if (!m_cancelRequested && !m_errorRaised) {
            // The transfer's own end decides, not a short read.
            if (reply->error() == QNetworkReply::NoError && m_received == m_expected) {
                if (std::rename(
                        QFile::encodeName(m_file.fileName()).constData(), QFile::encodeName(m_destination).constData())
                    == 0) {
                    complete = true;
                } else {
                    const int e = errno;
                    writeFailed(QString::fromLocal8Bit(std::strerror(e)), e);
                }
            } else {
                fail(QStringLiteral("The connection with the server was reset."));
            }
        }
        if (!complete)
            QFile::remove(m_file.fileName());
        m_writing = false;
    }
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    if (complete)
        emit DowloadComplete();
    emit finished(complete);
}
