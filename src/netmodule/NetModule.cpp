// The program's network module: HTTP transfers and the interfaces check on Qt
// Network, opened by the program only when it first needs them.
#include "platform/net/HttpGet.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QPointer>

#include <type_traits>

namespace {
// The transfer a reply belongs to, for the session's answer to a challenge.
constexpr const char* kTransfer = "ashvelTransfer";

// Passes the signals of one reply on to its listener and answers questions about that reply. It
// lives until release, which schedules both the reply and itself for deletion.
class Transfer : public QObject, public HttpGet {
public:
    Transfer(QNetworkReply* reply, HttpGet::Listener* listener, const HttpGet::Request& request)
        : m_reply(reply)
        , m_listener(listener)
        , m_user(request.user)
        , m_password(request.password)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            if (m_listener)
                m_listener->headersChanged();
        });
        connect(reply, &QIODevice::readyRead, this, [this] {
            if (m_listener)
                m_listener->bodyAvailable();
        });
        connect(reply, &QNetworkReply::finished, this, [this] {
            // Set before the listener is told, because the listener may call release from inside
            // ended(), and release uses the flag to decide whether to abort.
            m_finished = true;
            if (m_listener)
                m_listener->ended();
        });
    }

    void release() override
    {
        // The order matters: abort makes the reply emit finished at once, so the listener and the
        // connections go first. Clearing the property keeps a late login challenge from reaching a
        // transfer about to be deleted.
        m_listener = nullptr;
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->setProperty(kTransfer, QVariant());
            if (!m_finished)
                m_reply->abort();
            m_reply->deleteLater();
        }
        // Deferred, so that release may be called from within one of the listener's callbacks.
        deleteLater();
    }

    // One try with the given name.
    void answer(QAuthenticator* auth)
    {
        // Qt asks again when a login is refused. Leaving the authenticator untouched the second
        // time ends the request with an error instead of repeating the same password.
        if (m_user.isEmpty() || m_authTried)
            return;
        m_authTried = true;
        auth->setUser(m_user);
        auth->setPassword(m_password);
    }

    // 0 when the reply is gone or no status has arrived yet.
    int status() const override { return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0; }
    QString reasonPhrase() const override
    {
        return m_reply ? m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString() : QString();
    }
    bool http2() const override { return m_reply && m_reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool(); }
    bool hasRawHeader(const QByteArray& name) const override { return m_reply && m_reply->hasRawHeader(name); }
    QByteArray rawHeader(const QByteArray& name) const override { return m_reply ? m_reply->rawHeader(name) : QByteArray(); }
    bool contentLength(qint64* length) const override
    {
        // Stays false when there is no reply or no usable header; *length is then 0, which differs
        // from a real length of 0 only by the return value.
        bool ok = false;
        *length = m_reply ? m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok) : 0;
        return ok;
    }
    qint64 read(char* data, qint64 maxSize) override { return m_reply ? m_reply->read(data, maxSize) : -1; }
    bool isOpen() const override { return m_reply && m_reply->isOpen(); }
    // A reply that no longer exists counts as failed.
    bool failed() const override { return !m_reply || m_reply->error() != QNetworkReply::NoError; }
    void abort() override
    {
        if (m_reply)
            m_reply->abort();
    }

private:
    // The manager is the parent of its replies, so they go with the session. The pointer then
    // turns null, and the methods above fall back to their empty answers.
    QPointer<QNetworkReply> m_reply;
    // Not owned: it must stay alive until release is called.
    HttpGet::Listener* m_listener;
    QString m_user;
    QString m_password;
    bool m_authTried = false;
    bool m_finished = false;
};

class Session : public HttpSession {
public:
    Session()
    {
        QObject::connect(&m_nam, &QNetworkAccessManager::authenticationRequired, &m_nam,
            [](QNetworkReply* reply, QAuthenticator* auth) {
                // The cast relies on get being the only place that sets this property, with a
                // Transfer. After release the property is empty and the challenge goes unanswered.
                if (auto* t = static_cast<Transfer*>(reply->property(kTransfer).value<QObject*>()))
                    t->answer(auth);
            });
    }

    HttpGetPtr get(const HttpGet::Request& request, HttpGet::Listener* listener) override
    {
        QNetworkRequest req(request.url);
        for (const auto& [name, value] : request.headers)
            req.setRawHeader(name, value);
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // Redirects are followed from http to https, but not from https back to http.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        if (request.transferTimeoutMs > 0)
            req.setTransferTimeout(request.transferTimeoutMs);
        QNetworkReply* reply = m_nam.get(req);
        if (request.unbuffered)
            reply->setReadBufferSize(0);
        auto* t = new Transfer(reply, listener, request);
        // Set before control returns to the event loop, from where a challenge would arrive.
        reply->setProperty(kTransfer, QVariant::fromValue<QObject*>(t));
        return HttpGetPtr(t);
    }

private:
    QNetworkAccessManager m_nam;
};
}

extern "C" {
// Each call makes a separate session with its own manager and keeps no pointer to it, so deleting
// it is up to the caller.
Q_DECL_EXPORT HttpSession* ashvelNetSession() { return new Session; }

// Looks only at local interfaces and sends nothing. One that is up and running counts once it has
// an ordinary address; with just a link-local one, as when no address was assigned by the network,
// it does not.
Q_DECL_EXPORT bool ashvelNetOnline()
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
}

// The program looks these up by name: their types must be the ones it calls them by.
static_assert(std::is_same_v<decltype(&ashvelNetSession), AshvelNetSessionFn>);
// An extern "C" symbol carries no parameter or return types, so without these checks a mismatch
// would show only when the program makes the call.
static_assert(std::is_same_v<decltype(&ashvelNetOnline), AshvelNetOnlineFn>);
