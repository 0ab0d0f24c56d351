/*
 * Answers each request with whatever the test's handler returns, including slow, cut off and
 * stalled answers. The constructor returns once the server listens, so port() and url() hold from
 * then on. For each socket, serve() collects bytes up to the end of the headers, records the
 * request and calls the handler; start() then writes the head and picks how the body leaves, by
 * timer or through pump(). Sockets, timers and the handler live in the server's thread, and only
 * the request list is shared under a lock.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks. It runs in a
// thread of its own, so a client may block (curl in a QProcess) while it serves.
// Each connection carries one request and is closed after the answer.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

// Of a header sent twice the last value stays, since insert replaces the earlier one.
struct HttpRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers; // names in lower case
};

// stallAfterHeaders wins over the body settings: nothing of the body is sent. pieceSize must be
// above zero, or a body that is not empty never leaves.
struct HttpAnswer {
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool contentLength = true; // send Content-Length
    bool honorRange = false; // answer "Range: bytes=N-" with 206 and the part
    qint64 dropAfter = -1; // close the connection after this many body bytes
    int pieceDelayMs = 0; // pause between body pieces (a slow server)
    qint64 pieceSize = 256 * 1024;
    int answerDelayMs = 0; // wait before the status line
    bool stallAfterHeaders = false; // headers, then silence until the client leaves

    static HttpAnswer ok(const QByteArray& body)
    {
        HttpAnswer a;
        a.body = body;
        return a;
    }
    static HttpAnswer withStatus(int code, const QByteArray& reason, const QByteArray& body = {})
    {
        HttpAnswer a;
        a.status = code;
        a.reason = reason;
        a.body = body;
        return a;
    }
};

class LoopbackHttp {
public:
    using Handler = std::function<HttpAnswer(const HttpRequest&)>;

    // The handler runs in the server's thread, so data it shares with the test needs its own
    // protection.
    explicit LoopbackHttp(Handler handler)
        : m_handler(std::move(handler))
    {
        m_thread.start();
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        // The server must be made in the thread that will run it. The blocking call also makes
        // sure m_port is set before the constructor returns.
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                m_server = new QTcpServer(m_context);
                // Port 0 lets the system choose a free port, so several servers can run side by
                // side.
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                QObject::connect(m_server, &QTcpServer::newConnection, m_context, [this] {
                    while (QTcpSocket* s = m_server->nextPendingConnection())
                        serve(s);
                });
            },
            Qt::BlockingQueuedConnection);
    }

    ~LoopbackHttp()
    {
        // The server and its sockets are descendants of m_context and must die in their own
        // thread, while its event loop still runs; hence before quit(). Called from the handler,
        // this would wait for itself forever.
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    quint16 port() const { return m_port; }
    QUrl url(const QString& path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    QList<HttpRequest> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

private:
    // State of one connection, shared by the socket's callbacks and freed with the last of them.
    struct Conn {
        QByteArray in;
        bool answered = false;
        HttpAnswer answer;
        QByteArray body;
        qint64 sent = 0;
        qint64 limit = 0;
    };

    void serve(QTcpSocket* s)
    {
        auto conn = std::make_shared<Conn>();
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, conn] {
            conn->in += s->readAll();
            // Later bytes, such as a request body, are collected but never start a second answer.
            if (conn->answered)
                return;
            const int end = conn->in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            conn->answered = true;
            HttpRequest req;
            const QList<QByteArray> lines = conn->in.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            req.method = first.value(0);
            req.path = first.value(1);
            for (int i = 1; i < lines.size(); ++i) {
                const int colon = lines[i].indexOf(':');
                if (colon > 0)
                    req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            {
                // Recorded before the answer goes out, so a client that has its answer finds its
                // request in requests(). The lock ends before the handler runs, which may
                // therefore call requests() itself.
                QMutexLocker lock(&m_mutex);
                m_requests.append(req);
            }
            conn->answer = m_handler(req);
            // With s as the timer's context, a client that leaves during the wait cancels the
            // answer.
            if (conn->answer.answerDelayMs > 0)
                QTimer::singleShot(conn->answer.answerDelayMs, s, [this, s, conn, req] { start(s, conn, req); });
            else
                start(s, conn, req);
        });
    }

    void start(QTcpSocket* s, const std::shared_ptr<Conn>& conn, const HttpRequest& req)
    {
        HttpAnswer& a = conn->answer;
        int status = a.status;
        QByteArray reason = a.reason;
        QByteArray body = a.body;
        QList<QPair<QByteArray, QByteArray>> headers = a.headers;
        const QByteArray range = req.headers.value("range");
        if (a.honorRange && status == 200 && range.startsWith("bytes=") && range.endsWith('-')) {
            // "bytes=100-" has 10 characters, so mid(6, 3) gives "100". A body of 1000 bytes then
            // yields "bytes 100-999/1000" and the last 900 bytes. A range with an end, such as
            // "bytes=0-99", gets the whole body.
            const qint64 from = range.mid(6, range.size() - 7).toLongLong();
            status = 206;
            reason = "Partial Content";
            headers.append({ "Content-Range",
                QByteArray("bytes ") + QByteArray::number(from) + '-' + QByteArray::number(body.size() - 1) + '/'
                    + QByteArray::number(body.size()) });
            body = body.mid(from);
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
        for (const auto& h : headers)
            head += h.first + ": " + h.second + "\r\n";
        if (a.contentLength)
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        conn->body = body;
        // Content-Length above still counts the whole body, so with dropAfter the client can tell
        // that bytes are missing.
        conn->limit = a.dropAfter >= 0 ? qMin<qint64>(a.dropAfter, body.size()) : body.size();
        if (a.stallAfterHeaders)
            return;
        if (a.pieceDelayMs > 0) {
            auto* t = new QTimer(s);
            // The first piece leaves after one delay, not at once. An empty body closes the
            // connection on the first tick.
            QObject::connect(t, &QTimer::timeout, s, [s, conn, t] {
                const qint64 n = qMin(conn->answer.pieceSize, conn->limit - conn->sent);
                if (n > 0) {
                    s->write(conn->body.constData() + conn->sent, n);
                    conn->sent += n;
                }
                if (conn->sent >= conn->limit) {
                    t->stop();
                    s->disconnectFromHost();
                }
            });
            t->start(a.pieceDelayMs);
            return;
        }
        QObject::connect(s, &QTcpSocket::bytesWritten, s, [s, conn] { pump(s, conn); });
        pump(s, conn);
    }

    static void pump(QTcpSocket* s, const std::shared_ptr<Conn>& conn)
    {
        // Keeps about four pieces queued, 1 MiB by default, instead of copying a large body into
        // the socket at once; bytesWritten calls back for more.
        while (conn->sent < conn->limit && s->bytesToWrite() < 4 * conn->answer.pieceSize) {
            const qint64 n = qMin(conn->answer.pieceSize, conn->limit - conn->sent);
            s->write(conn->body.constData() + conn->sent, n);
            conn->sent += n;
        }
        // bytesWritten still fires while the last bytes drain; the state check keeps the socket
        // from being closed again.
        if (conn->sent >= conn->limit && s->state() == QAbstractSocket::ConnectedState)
            s->disconnectFromHost(); // waits for the written bytes to leave
    }

    Handler m_handler;
    QThread m_thread;
    QObject* m_context = nullptr;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QList<HttpRequest> m_requests;
};
