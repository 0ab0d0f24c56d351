#pragma once
#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One GET of a small text, without blocking the window: finished() comes once,
// with ok false on any failure or when the time-out passes first.
class HttpText : public QObject {
    Q_OBJECT
public:
    HttpText(const QUrl& url, int timeoutMs, QObject* parent = nullptr);
    void start();
    // The HTTP status of the answer, 0 before it or without one.
    int status() const { return m_status; }

signals:
    void finished(bool ok, const QByteArray& body);

private:
    void done(bool ok, const QByteArray& body);

    QUrl m_url;
    int m_timeoutMs;
    QNetworkAccessManager* m_nam = nullptr;
    QNetworkReply* m_reply = nullptr;
    QTimer* m_timer = nullptr;
    bool m_done = false;
    int m_status = 0;
};
