#pragma once
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// Where the program looks for a newer version: the update host and how to tell
// whether the machine is online (tests: a loopback server and a fixed answer).
struct UpdateSource {
    QUrl base; // the version file is Settings::UpdateVersionPath on this host
    std::function<bool()> connected;
    // The built-in host, asked only while IsInternetConnected().
    static UpdateSource standard();
};

// One look for a newer version, without blocking the window:
//
//   auto* check = new UpdateCheck(UpdateSource::standard(), Settings::UpdateTimeoutMs, this);
//   connect(check, &UpdateCheck::finished, this, [=](UpdateCheck::Result r, const QString& text) { ... });
//   check->start();
//
// finished() comes exactly once: at once from start() when the machine is offline,
// otherwise when the version file arrived, failed or the time-out passed first.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Result {
        Newer, // the version file (status 2xx) starts with a later version than this program's
        UpToDate, // it starts with this version or an earlier one
        Failed, // offline, no answer in time, an HTTP failure, or a file not starting with a number
    };
    Q_ENUM(Result)

    UpdateCheck(const UpdateSource& source, int timeoutMs, QObject* parent = nullptr);
    void start();
    // The version file's text as received ("" when nothing was received).
    QString versionText() const { return m_text; }

signals:
    void finished(UpdateCheck::Result result, const QString& versionText);

private:
    UpdateSource m_source;
    int m_timeoutMs;
    QString m_text;
};
