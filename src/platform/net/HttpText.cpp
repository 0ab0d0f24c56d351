#include "platform/net/HttpText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

HttpText::HttpText(const QUrl& url, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_timeoutMs(timeoutMs)
{
}

void HttpText::start()
{
    m_nam = new QNetworkAccessManager(this);
    QNetworkRequest req(m_url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_reply = m_nam->get(req);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort();
        done(false, {});
    });
    m_timer->start(m_timeoutMs);
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const bool ok = m_reply->error() == QNetworkReply::NoError
            && m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2;
        // The version file is a line or two; read no more than a little.
        done(ok, ok ? m_reply->read(64 * 1024) : QByteArray());
    });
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
