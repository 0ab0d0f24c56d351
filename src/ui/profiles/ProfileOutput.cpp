/*
 * Turns a captured profile window into a printed sheet or a Word file. Both routes take the
 * picture and a Profile of plain values, stop at once on a null picture, and branch on isPair: a
 * pair brings its two identity lines, a single subject one line and its interpretation. printSheet
 * reads the clinic and, for a single subject, the stored row, then hands the sheet to the preview.
 * exportToWord settles the path first, then builds, saves, reports and opens the file. No state is
 * kept between calls.
 */
#include "ui/profiles/ProfileOutput.h"

#include "core/BidiText.h"
#include "data/ClinicStore.h"
#include "data/SubjectStore.h"
#include "reports/ProfileSheet.h"
#include "reports/WordExport.h"
#include "platform/Desktop.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Notices.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ProfileOutput {

namespace {

    // The hourglass while the document is built and written, gone on every way out.
    class BusyCursor {
    public:
        BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
        ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
        BusyCursor(const BusyCursor&) = delete;
        BusyCursor& operator=(const BusyCursor&) = delete;
    };

    // A name typed without an extension gets ".docx", so Word and the desktop know it.
    QString WithSuffix(const QString& path) { return QFileInfo(path).suffix().isEmpty() ? path + u".docx"_s : path; }

} // namespace

QString documentsFolder() { return Desktop::documentsFolder(); }

QString savedText(const QString& path)
{
    return u": فايل شما"_s + u"\r\n\r\n"_s + BidiText::ltr(QDir::toNativeSeparators(path)) + u"\r\n\r\n"_s
        + u". ساخته شد"_s;
}

QString saveTitle() { return u"ذخيره خروجي Word"_s; }

bool printSheet(QWidget* owner, const QImage& capture, const Profile& profile)
{
    if (capture.isNull())
        return false;
    // Read before either kind of sheet is made, since the pair sheet and the single sheet both
    // take the clinic's details.
    ClinicDetails clinic;
    QString error;
    if (!ClinicStore::read(&clinic, &error)) {
        Notices::failure(owner, u"مشخصات مرکز خوانده نشد؛ برگه پروفايل چاپ نشد."_s, error);
        return false;
    }
    std::shared_ptr<Reports::Report> sheet;
    if (profile.isPair()) {
        sheet = PairProfileSheet(capture, clinic, { profile.firstIdentityLine, profile.secondIdentityLine });
    } else {
        // The identity row is the subject's row as stored, the one the window was opened for.
        SubjectRecord record;
        bool found = false;
        SubjectStore subjects;
        if (!subjects.find(profile.code, &record, &found, &error)) {
            Notices::failure(owner, u"مشخصات آزمودني خوانده نشد؛ برگه پروفايل چاپ نشد."_s, error);
            return false;
        }
        ProfileSheetSubject subject;
        // A missing row is no failure, unlike a find that returns false: the sheet then carries
        // the code as its identity, with group and date left at their defaults.
        if (found) {
            subject.identity = record.identity;
            subject.group = record.group;
            subject.date = record.date;
        } else {
            subject.identity.code = profile.code;
        }
        subject.savedInterpretation = profile.savedInterpretation;
        sheet = ProfileSheet(capture, clinic, subject);
    }
    // The preview keeps the sheet, and stays open when the profile window closes.
    const QString title = sheet->title();
    // The title is taken out beforehand because the order in which arguments are evaluated is not
    // fixed, and the sheet is moved away in this same call.
    Dialogs::printPreview(owner, title, std::move(sheet));
    return true;
}

bool exportToWord(QWidget* owner, const QImage& capture, const Profile& profile)
{
    if (capture.isNull())
        return false;
    const QString suggested = WordExport::DefaultFileName(profile.code);
    // The dialog asks before it lets an existing file be chosen.
    QString path = Dialogs::saveFileIn(owner, saveTitle(), documentsFolder(), suggested, u"Word (*.docx)"_s);
    if (path.isEmpty())
        return false;
    // "Ashvel-12" becomes "Ashvel-12.docx" here, a name the save dialog was not given. The
    // question about replacing is therefore asked again, but just when the suffix was added and
    // that file exists.
    const QString withSuffix = WithSuffix(path);
    if (withSuffix != path && QFileInfo::exists(withSuffix)
        && !Notices::confirm(
            owner, u"فايل «%1» هست. جايگزين شود؟"_s.arg(BidiText::ltr(QFileInfo(withSuffix).fileName()))))
        return false;
    path = withSuffix;

    const QString text = profile.isPair() ? WordExport::PairText(profile.firstIdentityLine, profile.secondIdentityLine)
                                          : WordExport::SingleText(profile.identityLine, profile.savedInterpretation);
    QByteArray document;
    QString error;
    bool saved = false;
    {
        BusyCursor busy;
        // Save runs only if Build succeeds, so a failed build writes nothing to the path, and
        // either step can fill the error. The block ends before a box opens, so the boxes do not
        // appear under the hourglass.
        saved = WordExport::Build(WordExport::PictureOf(capture, profile.kind), text, &document, &error)
            && WordExport::Save(path, document, &error);
    }
    if (!saved) {
        Notices::failure(
            owner, u"فايل Word در «%1» ذخيره نشد."_s.arg(BidiText::ltr(QDir::toNativeSeparators(path))), error);
        return false;
    }
    Dialogs::message(owner, savedText(path), u"پيام"_s, QMessageBox::Information);
    // The file is already saved at this point, so failing to open it costs a warning and the
    // result stays true.
    if (!Dialogs::openUrl(QUrl::fromLocalFile(path)))
        Notices::warning(owner,
            u"فايل ذخيره شد، ولي برنامه‌اي براي باز کردن آن پيدا نشد."_s);
    return true;
}

}
