#pragma once
#include <QByteArray>
#include <QUrl>
#include <QWidget>

#include "services/InstallerCheck.h"

class Downloader;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// What the download window is made with.
struct DownloadSetup {
    QUrl address; // the installer; its signature is the same address with ".sig"
    QString folder; // where the installer is kept: made private (0700) before the download
    QByteArray publicKey; // 32 raw bytes of the maker's Ed25519 key
    int timeoutMs = 30000;
    // The standard installer address on the given host, the program folder's
    // "Update" folder and the built-in key.
    static DownloadSetup standard(const QUrl& host);
};

// The download window: fetches the installer with a bar and a percentage, checks
// its size and signature, starts it and asks the program to end. While it is open
// the main window is disabled (by whoever opens it).
class Progress : public QWidget {
    Q_OBJECT
public:
    explicit Progress(const DownloadSetup& setup, QWidget* parent = nullptr);
    ~Progress() override;

    // The file name at the end of an address: "setup-Ashvel-3.exe" for the
    // installer; "" when the last part has no point or is no plain file name.
    static QString GetFileName(const QString& address);

    QString installerPath() const { return m_installer; }

signals:
    // The installer was started: the program ends.
    void endProgram();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void clickUpdate(); // cmdUpdate
    void DownloadProgress(const QString& percent);
    void DownloadErrors(const QString& message);
    void DowloadComplete();
    void checkAndStart(bool fetched, const QByteArray& signature);
    void refuse(InstallerCheck::Verdict verdict, const QString& detail);
    bool makePrivateFolder(QString* error) const;
    bool isPrivateFolder() const;

    DownloadSetup m_setup;
    QString m_installer;
    QString m_lastPercent;
    bool m_checking = false;

    QPushButton* cmdUpdate = nullptr;
    QPushButton* Command1 = nullptr;
    QWidget* Pic1 = nullptr;
    QWidget* I1 = nullptr;
    QLabel* SkinLabel1 = nullptr;
    QLabel* SkinLabel2 = nullptr;
    QLabel* SkinLabel3 = nullptr;
    QLabel* SkinLabel4 = nullptr;
    QLineEdit* Text = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;
    Downloader* FileDownloader = nullptr;
};
