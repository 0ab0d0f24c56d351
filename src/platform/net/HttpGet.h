#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

// One HTTP GET, carried by the program's network module: the module and the network
// libraries under it are opened by the first download or update check, not before
// the main window. Nothing of the network library crosses this interface.
class HttpGet {
public:
    struct Request {
        QUrl url;
        QList<std::pair<QByteArray, QByteArray>> headers;
        int transferTimeoutMs = 0; // 0: none
        bool unbuffered = false; // the body is read as it comes, not gathered
        // Answered once to the server's first challenge; a refusal then comes as 401.
        QString user;
        QString password;
    };

    // What the transfer tells, always from the event loop. The listener may release
    // the transfer from inside any of these.
    class Listener {
    public:
        virtual void headersChanged() = 0;
        virtual void bodyAvailable() = 0;
        virtual void ended() = 0;

    protected:
        ~Listener() = default;
    };

    // Stops a running transfer without a word (no more calls to the listener) and
    // frees it once the event loop is free.
    virtual void release() = 0;

    // 0 until a status line has been read.
    virtual int status() const = 0;
    virtual QString reasonPhrase() const = 0;
    virtual bool http2() const = 0;
    virtual bool hasRawHeader(const QByteArray& name) const = 0;
    virtual QByteArray rawHeader(const QByteArray& name) const = 0;
    // False when the answer announced no length.
    virtual bool contentLength(qint64* length) const = 0;
    virtual qint64 read(char* data, qint64 maxSize) = 0;
    virtual bool isOpen() const = 0;
    // The transfer ended by an error, an abort or a time-out.
    virtual bool failed() const = 0;
    // Ends the transfer; the listener hears ended().
    virtual void abort() = 0;

    struct Releaser {
        void operator()(HttpGet* get) const { get->release(); }
    };

protected:
    ~HttpGet() = default;
};

using HttpGetPtr = std::unique_ptr<HttpGet, HttpGet::Releaser>;

// Requests that share connections and the answers to challenges.
class HttpSession {
public:
    virtual ~HttpSession() = default;
    virtual HttpGetPtr get(const HttpGet::Request& request, HttpGet::Listener* listener) = 0;
};

namespace Net {
// A session of the network module; null, with the system's reason, when the module
// cannot be opened.
std::unique_ptr<HttpSession> session(QString* error = nullptr);
// True when an interface is up with an address other than loopback; false when the
// network module cannot be opened.
bool online();
}

// The module's entry points, looked up by the names ashvelNetSession and ashvelNetOnline.
using AshvelNetSessionFn = HttpSession* (*)();
using AshvelNetOnlineFn = bool (*)();
