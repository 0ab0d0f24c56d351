#include "ui/maintenance/Progress.h"

#include "core/BidiText.h"
#include "core/ProgramFolder.h"
#include "core/Reason.h"
#include "core/Settings.h"
#include "core/Twips.h"
#include "platform/net/Downloader.h"
#include "platform/net/HttpText.h"
#include "services/InstallerCheck.h"
#include "ui/common/WindowPlacement.h"
#include "ui/common/Controls.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"
#include "ui/common/Skin.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Also a state mark: clickUpdate takes any other caption on the button for a running download, so
// this text must not be changed on the button alone.
const QString kDownload = u"دانلود"_s;
const QString kCancel = u"انصراف"_s;
// Pic1 is 6700 twips wide, which is 100 times 67, so the bar fills it exactly at 100 percent. The
// two numbers must change together.
constexpr int kTwipsPerPercent = 67;
}

DownloadSetup DownloadSetup::standard(const QUrl& host)
{
    DownloadSetup s;
    s.address = host;
    // setPath replaces the path of the given address and keeps its scheme, host and port.
    s.address.setPath(QString::fromLatin1(Settings::InstallerPath));
    s.folder = QDir(ProgramFolder::path()).filePath(u"Update"_s);
    s.publicKey = InstallerCheck::builtInPublicKey();
    s.timeoutMs = Settings::DownloadTimeoutMs;
    return s;
}

// Returns the part after the last slash when it has a point before its last character, otherwise
// an empty string, which clickUpdate reports instead of downloading.
QString Progress::GetFileName(const QString& address)
{
    // n is the index of the last character: -1 for an empty address and 0 for a single character,
    // and both end here.
    const qsizetype n = address.size() - 1;
    if (n <= 0)
        return {};
    // The maker's host is reached over https as well as the old http.
    const bool web = address.startsWith(u"http://"_s) || address.startsWith(u"https://"_s);
    if (!web || address == u"http://"_s || address == u"https://"_s)
        return {};
    const qsizetype slash = address.lastIndexOf(u'/', n - 1);
    if (slash < 0)
        return {};
    // A point in last place does not count: "file." is searched only up to its "e" and gives an
    // empty name, while "file.x" passes.
    const QString tail = address.mid(slash + 1);
    if (tail.size() < 2 || tail.lastIndexOf(u'.', tail.size() - 2) < 0)
        return {};
    // Only a plain name: nothing that leads out of the folder it is saved in.
    if (tail == u"."_s || tail == u".."_s || tail.contains(u'/') || tail.contains(u'\\') || tail.contains(QChar(0)))
        return {};
    return tail;
}

Progress::Progress(const DownloadSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_setup(setup)
{
    setObjectName(u"Progress"_s);
    setWindowTitle(u"Downloading File ... "_s);
    setLayoutDirection(Qt::RightToLeft);
    // Closing destroys the window together with its child timer and downloader, so a pointer to it
    // must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    const QFont font = Fonts::nazanin(12);
    const QFont latin = Fonts::arial(10);
    SkinLabel3
        = Controls::skinLabel(this, u"SkinLabel3"_s, u"Ashvel"_s, Fonts::arial(16), TwRect(5880, 240, 1920, 495));
    SkinLabel1 = Controls::skinLabel(
        this, u"SkinLabel1"_s, QString::fromLatin1(Settings::MakerSite), latin, TwRect(240, 240, 3000, 300));
    SkinLabel2 = Controls::skinLabel(
        this, u"SkinLabel2"_s, QString::fromLatin1(Settings::MakerEmail), latin, TwRect(240, 540, 3000, 300));

    Pic1 = new QWidget(this);
    Pic1->setObjectName(u"Pic1"_s);
    Pic1->setAccessibleName(u"پيشرفت دانلود"_s);
    Pic1->setGeometry(TwRect(600, 1080, 6700, 375));
    Pic1->setAutoFillBackground(true);
    QPalette white = Pic1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Pic1->setPalette(white);
    I1 = new QWidget(Pic1);
    I1->setObjectName(u"I1"_s);
    I1->setAutoFillBackground(true);
    QPalette teal = I1->palette();
    teal.setColor(QPalette::Window, QColor(0, 128, 128));
    I1->setPalette(teal);
    // The bar is a child of Pic1 and starts with no width; DownloadProgress changes only its
    // width.
    I1->setGeometry(0, 0, 0, Pic1->height());
    SkinLabel4 = Controls::skinLabel(this, u"SkinLabel4"_s, {}, latin, TwRect(3450, 1560, 1200, 330));
    SkinLabel4->setAlignment(Qt::AlignCenter);
    SkinLabel4->setLayoutDirection(Qt::LeftToRight);

    cmdUpdate = Controls::button(this, u"cmdUpdate"_s, kDownload, font, TwRect(4200, 2100, 1500, 450));
    Command1 = Controls::button(this, u"Command1"_s, u"بستن"_s, font, TwRect(2400, 2100, 1500, 450));

    Text = Controls::lineEdit(this, u"Text"_s, TwRect(600, 2700, 6700, 300));
    // The hidden field is the working copy of the address: the download and the ".sig" request
    // both read it, not m_setup, so they keep to the same file.
    Text->setText(setup.address.toString());
    Label1 = Controls::buddyLabel(this, u"Label1"_s, u"Address File :"_s, Text);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(1000);
    // Repeats the last known percentage each second. Until the first progress signal that text is
    // empty and the label shows a bare "%".
    connect(Timer1, &QTimer::timeout, this, [this] { SkinLabel4->setText(m_lastPercent + u'%'); });

    FileDownloader = new Downloader(setup.timeoutMs, this);
    FileDownloader->setObjectName(u"FileDownloader"_s);
    connect(FileDownloader, &Downloader::DownloadProgress, this, &Progress::DownloadProgress);
    connect(FileDownloader, &Downloader::DownloadErrors, this, &Progress::DownloadErrors);
    connect(FileDownloader, &Downloader::DowloadComplete, this, &Progress::DowloadComplete);
    connect(cmdUpdate, &QPushButton::clicked, this, &Progress::clickUpdate);
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);

    // The load.
    Skin::ApplySavedSkin(this);
    I1->resize(0, I1->height());
    setFixedSize(Tw(8100), Tw(3090));
    WindowPlacement::place(this, QPoint(Tw(2500), Tw(3220)));
    Label1->hide();
    Text->hide();
    Timer1->start();
}

Progress::~Progress() = default;

void Progress::paintEvent(QPaintEvent*)
{
    // The fixed background picture.
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(224, 242, 242));
    g.setColorAt(1, QColor(176, 214, 214));
    p.fillRect(rect(), g);
}

bool Progress::makePrivateFolder(QString* error) const
{
    const QByteArray path = QFile::encodeName(m_setup.folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        const int e = errno;
        *error
            = Reason::withDetail(u"پوشه %1 براي نگهداري فايل نصب ساخته نشد."_s.arg(Reason::quotedPath(m_setup.folder)),
                Reason::systemWords(e));
        return false;
    }
    // Closed to everyone else when it is ours; a link or another's folder is refused.
    struct stat st;
    const bool ours = ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (!ours || ::chmod(path.constData(), 0700) != 0 || !isPrivateFolder()) {
        *error = u"پوشه %1 براي نگهداري فايل نصب مناسب نيست."_s.arg(Reason::quotedPath(m_setup.folder));
        return false;
    }
    return true;
}

bool Progress::isPrivateFolder() const
{
    // Ours alone: a real folder (no link), owned by us, closed to everyone else.
    struct stat st;
    // The mask 07777 keeps the special bits in the comparison, so 01700 fails just as 0750 does.
    return ::lstat(QFile::encodeName(m_setup.folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

void Progress::clickUpdate()
{
    // The caption already reads as idle while the signature is on its way. A click accepted now
    // could overwrite the file that is about to be verified.
    if (m_checking)
        return;
    if (cmdUpdate->text() != kDownload) {
        FileDownloader->Cancel();
        cmdUpdate->setText(kDownload);
        return;
    }
    const QString address = Text->text();
    const QString name = GetFileName(address);
    if (name.isEmpty()) {
        Dialogs::message(this, u"نام فايل نصب از نشاني «%1» به دست نيامد."_s.arg(BidiText::ltr(address)), u"Error"_s,
            QMessageBox::Critical);
        return;
    }
    QString error;
    // Done at each start, since the folder may have changed or gone since the last download.
    if (!makePrivateFolder(&error)) {
        Dialogs::message(this, error, u"Error"_s, QMessageBox::Critical);
        return;
    }
    // Set before the transfer begins because verification, refusal and closing all find the file
    // through this member.
    m_installer = QDir(m_setup.folder).filePath(name);
    // Changed before the call, so an error signalled during it still leaves the button back at
    // kDownload.
    cmdUpdate->setText(kCancel);
    FileDownloader->DownloadFile(QUrl(address), m_installer);
}

void Progress::DownloadProgress(const QString& percent)
{
    m_lastPercent = percent;
    // At 45 percent the width is 45 times 67, or 3015 twips. A text that is no number counts as 0
    // and empties the bar.
    I1->resize(Tw(percent.toInt() * kTwipsPerPercent), I1->height());
    SkinLabel4->setText(percent + u'%');
}

void Progress::DownloadErrors(const QString& message)
{
    Dialogs::message(this, message, u"Error"_s, QMessageBox::Critical);
    cmdUpdate->setText(kDownload);
    FileDownloader->Cancel();
}

void Progress::DowloadComplete()
{
    cmdUpdate->setText(kDownload);
    // Nothing is started before its signature has been fetched and checked.
    m_checking = true;
    // For an address ending in "setup.exe" this asks for "setup.exe.sig".
    auto* fetch = new HttpText(QUrl(Text->text() + u".sig"_s), m_setup.timeoutMs, this);
    connect(fetch, &HttpText::finished, this, [this, fetch](bool ok, const QByteArray& body) {
        // The object is still sending its signal here, so it is deleted later, from the event
        // loop.
        fetch->deleteLater();
        checkAndStart(ok, body);
    });
    fetch->start();
}

void Progress::refuse(InstallerCheck::Verdict verdict, const QString& detail)
{
    // The file goes before any box opens, so a refused installer does not stay on disk while the
    // notice waits. Both branches below differ only in what they tell the user.
    QFile::remove(m_installer);
    // A key that checks nothing (the placeholder the program is built with until the
    // distributor sets the maker's key) says nothing about the file.
    if (verdict == InstallerCheck::Verdict::BadKey) {
        Notices::failure(this, u"اصالت فايل بروزرساني قابل بررسي نيست؛ فايل دانلود شده پاک شد و اجرا نشد."_s,
            u"کليد سازنده که امضاي فايل با آن بررسي مي شود در اين نسخه از برنامه تنظيم نشده است."_s);
        return;
    }
    Notices::failure(this, u"فايل دانلود شده امضاي معتبر سازنده را ندارد؛ پاک شد و اجرا نشد."_s, detail);
}

void Progress::checkAndStart(bool fetched, const QByteArray& signature)
{
    m_checking = false;
    if (!fetched) {
        refuse(InstallerCheck::Verdict::BadSignature, u"امضاي فايل از سرور دريافت نشد."_s);
        return;
    }
    // Checked right before the start: size as announced, signature of the maker.
    QString detail;
    const auto verdict
        = InstallerCheck::verify(m_installer, FileDownloader->expectedLength(), signature, m_setup.publicKey, &detail);
    if (verdict != InstallerCheck::Verdict::Good) {
        refuse(verdict, detail);
        return;
    }
    Dialogs::message(this, u"دانلود فايل با موفقيت به پايان رسيد "_s, u"Success"_s, QMessageBox::Information);
    // Once more after the box: the folder is still ours alone, and what starts is what
    // was checked. A folder that is no longer ours is left as it is.
    if (!isPrivateFolder()) {
        Notices::failure(this, u"فايل نصب اجرا نشد."_s,
            u"پوشه %1 که فايل نصب در آن است ديگر پوشه خصوصي برنامه نيست."_s.arg(Reason::quotedPath(m_setup.folder)));
        return;
    }
    const auto again
        = InstallerCheck::verify(m_installer, FileDownloader->expectedLength(), signature, m_setup.publicKey, &detail);
    if (again != InstallerCheck::Verdict::Good) {
        refuse(again, detail);
        return;
    }
    QFile::setPermissions(m_installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!QProcess::startDetached(m_installer, {}, m_setup.folder)) {
        Notices::failure(this, u"فايل نصب روي اين سيستم اجرا نشد."_s, BidiText::ltr(m_installer));
        return;
    }
    emit endProgram();
}

void Progress::closeEvent(QCloseEvent* event)
{
    // A running download stops first; none of its events reach a closed window.
    FileDownloader->disconnect(this);
    if (FileDownloader->isRunning())
        FileDownloader->Cancel();
    if (m_checking) {
        // The file is complete here but not yet verified, so it is not left behind.
        m_checking = false;
        QFile::remove(m_installer);
    }
    event->accept();
}
