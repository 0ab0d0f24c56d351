/*
 * Fetches one small text and reports it through done(), which the answer, the time-out and a
 * missing session all reach. Connect to finished() before start(), which emits it at once when
 * there is no session.
 */
#include "platform/net/HttpText.h"

#include <QTimer>

HttpText::HttpText(const QUrl& url, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_timeoutMs(timeoutMs)
{
}

void HttpText::start()
{
    m_session = Net::session();
    if (!m_session) {
        done(false, {});
        return;
    }
    HttpGet::Request req;
    req.url = m_url;
    m_get = m_session->get(req, this);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_get)
            m_get->abort();
        done(false, {});
    });
    m_timer->start(m_timeoutMs);
}

void HttpText::ended()
{
    // Stored before finished() goes out, so its slots can ask for status(). A body over 65536
    // bytes is cut there and still counts as ok.
    m_status = m_get->status();
    const bool ok = !m_get->failed() && m_status / 100 == 2;
    // The version file is a line or two; read no more than a little.
    QByteArray body;
    if (ok) {
        body.resize(64 * 1024);
        const qint64 n = m_get->read(body.data(), body.size());
        body.resize(n > 0 ? qsizetype(n) : 0);
    }
    done(ok, body);
}

void HttpText::done(bool ok, const QByteArray& body)
{
    // The abort on time-out may itself lead to ended(), so the first result wins.
    if (m_done)
        return;
    m_done = true;
    if (m_timer)
        m_timer->stop();
    emit finished(ok, body);
}
