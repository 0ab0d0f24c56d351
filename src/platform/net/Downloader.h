#pragma once
#include <QFile>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads one file over HTTP into a path and tells what happens through its
// events, whose texts are fixed (the download window shows them as they come).
//
// The body goes to "<destination>.part", which replaces the destination only when
// every announced byte has arrived, so a failure or a cancel never destroys a file
// that was there before. DownloadFile returns at once; finished() ends every call.
class Downloader : public QObject {
    Q_OBJECT
public:
    // timeoutMs: how long the server may stay silent, before or during the body.
    explicit Downloader(int timeoutMs = 30000, QObject* parent = nullptr);
    ~Downloader() override;

    // False (and nothing starts) while another download of this object runs.
    bool DownloadFile(
        const QUrl& url, const QString& destination, const QString& userName = {}, const QString& password = {});
    // The running download stops without a message; its partial file is removed.
    void Cancel();

    bool isRunning() const { return m_reply != nullptr; }
    qint64 expectedLength() const { return m_expected; }
    qint64 receivedCount() const { return m_received; }
    // "<destination>.part"
    static QString partialPath(const QString& destination);

signals:
    void DownloadErrors(const QString& strError);
    void DownloadEvents(const QString& strEvent);
    void DowloadComplete();
    void DownloadProgress(const QString& intPercent);
    // After the events of one call: true when the whole file is in place.
    void finished(bool complete);

private:
    void onHeaders();
    void onReadyRead();
    void onFinished();
    bool checkHeaders();
    bool openPartial();
    void writeAvailable();
    void fail(const QString& text);
    void writeFailed(const QString& description, int number);
    void reportProgress();
    void end();

    int m_timeoutMs;
    QNetworkAccessManager* m_nam = nullptr;
    QNetworkReply* m_reply = nullptr;
    QUrl m_url;
    QString m_destination;
    QString m_user;
    QString m_password;
    QFile m_file;
    bool m_cancelRequested = false;
    bool m_headersChecked = false;
    bool m_writing = false;
    bool m_errorRaised = false;
    qint64 m_expected = 0;
    qint64 m_received = 0;
    int m_lastPercent = -1;
};
