#include "platform/net/UpdateCheck.h"

#include "core/Settings.h"
#include "core/Version.h"
#include "platform/net/Connectivity.h"
#include "platform/net/HttpText.h"

UpdateSource UpdateSource::standard()
{
    return { QUrl(QString::fromLatin1(Settings::UpdateHost)), [] { return IsInternetConnected(); } };
}

UpdateCheck::UpdateCheck(const UpdateSource& source, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_timeoutMs(timeoutMs)
{
}

void UpdateCheck::start()
{
    if (!m_source.connected || !m_source.connected()) {
        emit finished(Result::Failed, QString());
        return;
    }
    QUrl url = m_source.base;
    url.setPath(QString::fromLatin1(Settings::UpdateVersionPath));
    auto* fetch = new HttpText(url, m_timeoutMs, this);
    connect(fetch, &HttpText::finished, this, [this, fetch](bool ok, const QByteArray& body) {
        fetch->deleteLater();
        // Only a whole answer tells the version: a partial or empty one is a failed
        // check, never "up to date".
        if (!ok || fetch->status() != 200) {
            emit finished(Result::Failed, QString());
            return;
        }
        m_text = QString::fromUtf8(body);
        // A version file starts with the number; anything else is not an answer.
        const QString start = m_text.trimmed();
        if (start.isEmpty() || !start.front().isDigit() || start.front().unicode() > 127) {
            emit finished(Result::Failed, m_text);
            return;
        }
        emit finished(Program::IsNewerVersion(m_text) ? Result::Newer : Result::UpToDate, m_text);
    });
    fetch->start();
}
