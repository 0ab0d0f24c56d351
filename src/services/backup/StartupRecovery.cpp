// What a program stopped half-way leaves, finished or removed at the next start: the
// renames of a backup its note names, journals no transaction needs, and the
// temporaries of the program's own naming. Runs only once the single-instance lock
// is held, so nothing here belongs to a program still running.
#include "services/Backup.h"

#include "core/ProgramFolder.h"
#include "core/Reason.h"
#include "core/TemporaryNames.h"
#include "data/Database.h"
#include "services/backup/Files.h"
#include "services/backup/PendingRenames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace BackupFiles;
using PendingRenames::Rename;

namespace {
// Names earlier versions gave their temporaries.
const char* const kLegacyNames[] = { ".backup-pending.new" };
bool isLegacyTemporary(const QString& name)
{
    for (const char* legacy : kLegacyNames)
        if (name == QLatin1String(legacy))
            return true;
    return name.startsWith(u".write-check-"_s) && name.size() == 19;
}

bool isRegularFile(const QString& path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A temporary of a backup holds a database copy, or nothing yet.
bool looksLikeCopy(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(16);
    return head.isEmpty() || head == QByteArray("SQLite format 3\0", 16);
}

void removeTemporary(const QString& temp)
{
    if (isRegularFile(temp) && looksLikeCopy(temp))
        removeWithJournals(temp);
}

// Finishes the renames of a note the program wrote. A copy goes in place only when it
// carries the backup id of its partner (the other copy, or the file that copy was
// already renamed to); false when a read failed and the note must wait.
bool act(const PendingRenames::Note& note)
{
    const QList<Rename>& r = note.renames;
    if (note.state != "commit") {
        for (const Rename& each : r)
            removeTemporary(each.temp);
        return true;
    }
    bool present[2], put[2] = { false, false };
    bool readError = false;
    for (int i = 0; i < 2; ++i)
        present[i] = isRegularFile(r[i].temp);
    for (int i = 0; i < 2; ++i) {
        if (!present[i])
            continue;
        bool failed = false, partnerFailed = false;
        const QString id = backupIdOf(r[i].temp, &failed);
        const QString partner = backupIdOf(present[1 - i] ? r[1 - i].temp : r[1 - i].destination, &partnerFailed);
        readError = readError || failed || partnerFailed;
        put[i] = !id.isEmpty() && id == partner;
    }
    if (readError)
        return false;
    QString ignored;
    for (int i = 0; i < 2; ++i) {
        if (put[i] && removeJournalsOf(r[i].destination, &ignored))
            renamePath(r[i].temp, r[i].destination, &ignored);
        else if (present[i])
            removeTemporary(r[i].temp);
    }
    for (const QString& f : { folderOf(r[0].destination), folderOf(r[1].destination) })
        syncPath(f, true, &ignored);
    return true;
}

// What SQLite leaves beside one of the four files: a journal, a log and its index, a
// super-journal.
bool isJournalName(const QByteArray& name)
{
    for (const DbFileFacts& f : DbFiles()) {
        const QByteArray base = native(f.name) + '-';
        if (!name.startsWith(base))
            continue;
        const QByteArray tail = name.mid(base.size());
        if (tail == "journal" || tail == "wal" || tail == "shm" || tail.startsWith("mj"))
            return true;
    }
    return false;
}

// A temporary of a backup written to Back/: of a ".mdbB" or its companion, or of a
// name cut short.
bool isBackTemporary(const QString& name)
{
    if (!name.startsWith(u'.'))
        return false;
    QString bare = name;
    for (const char* suffix : TemporaryNames::SqliteSuffixes)
        if (bare.endsWith(QLatin1String(suffix)))
            bare.chop(qsizetype(qstrlen(suffix)));
    if (bare.size() < 9 || bare[bare.size() - 7] != u'.')
        return false;
    const QString stem = bare.mid(1, bare.size() - 8);
    const bool cut = QFile::encodeName(stem).size() >= TemporaryNames::MaxTargetBytes - 3;
    return TemporaryNames::isTemporaryOf(name, stem)
        && (stem.endsWith(u".mdbB"_s) || stem.endsWith(u".mdbB.skn"_s) || cut);
}

// The program folder's targets by the folder that holds them.
struct Place {
    QString folder;
    QStringList targets;
};

QList<Place> places(const QString& programFolder)
{
    QList<Place> out;
    for (const QString& t : TemporaryNames::programFolderTargets()) {
        const QString folder = QFileInfo(QDir(programFolder).filePath(t)).absolutePath();
        auto it = std::find_if(out.begin(), out.end(), [&](const Place& p) { return p.folder == folder; });
        if (it == out.end())
            out.append({ folder, { QFileInfo(t).fileName() } });
        else
            it->targets << QFileInfo(t).fileName();
    }
    return out;
}

bool isProgramTemporary(const QString& name, const QStringList& targets)
{
    for (const QString& t : targets)
        if (TemporaryNames::isTemporaryOf(name, t))
            return true;
    return false;
}

// The names of a folder, in one listing and no file opened; acts on those that match.
template <typename Match, typename Act> bool eachName(const QString& folder, Match match, Act act)
{
    DIR* dir = ::opendir(native(folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == ".." || !match(name))
            continue;
        found = true;
        if (!act(QDir(folder).filePath(QFile::decodeName(name))))
            break;
    }
    ::closedir(dir);
    return found;
}

bool holdsLeftovers(const QString& programFolder)
{
    const auto first = [](const QString&) { return false; };
    const QByteArray note = native(QFileInfo(PendingRenames::notePath(programFolder)).fileName());
    for (const Place& p : places(programFolder)) {
        const bool main = p.folder == QFileInfo(programFolder).absoluteFilePath();
        const auto match = [&](const QByteArray& name) {
            if (main && (name == note || isJournalName(name)))
                return true;
            // Every temporary name starts with a dot.
            if (!name.startsWith('.'))
                return false;
            const QString n = QFile::decodeName(name);
            return (main && isLegacyTemporary(n)) || isProgramTemporary(n, p.targets);
        };
        if (eachName(p.folder, match, first))
            return true;
    }
    return eachName(
        Backup::backFolder(programFolder),
        [](const QByteArray& name) { return name.startsWith('.') && isBackTemporary(QFile::decodeName(name)); }, first);
}

// Removes the program's temporaries but those a note still waiting names.
void sweep(const QString& programFolder, const QStringList& waiting)
{
    const auto unlinkIt = [&waiting](const QString& path) {
        if (!waiting.contains(path))
            ::unlink(native(path).constData());
        return true;
    };
    for (const Place& p : places(programFolder)) {
        const bool main = p.folder == QFileInfo(programFolder).absoluteFilePath();
        eachName(
            p.folder,
            [&](const QByteArray& name) {
                if (!name.startsWith('.'))
                    return false;
                const QString n = QFile::decodeName(name);
                return (main && isLegacyTemporary(n)) || isProgramTemporary(n, p.targets);
            },
            unlinkIt);
    }
    eachName(
        Backup::backFolder(programFolder),
        [](const QByteArray& name) { return name.startsWith('.') && isBackTemporary(QFile::decodeName(name)); },
        unlinkIt);
}
}

namespace Backup {
QString finishInterruptedWork(const QString& programFolder)
{
    // The usual start: nothing was left, and no database is opened for it.
    if (!holdsLeftovers(programFolder))
        return {};
    QString notice;
    const PendingRenames::Note note = PendingRenames::read(programFolder);
    QString ignored;
    QStringList waiting;
    if (note.present && note.trusted) {
        if (act(note)) {
            PendingRenames::remove(programFolder, &ignored);
        } else {
            // A copy or its partner could not be read: tried again at the next start.
            for (const Rename& r : note.renames)
                waiting << r.temp;
        }
    } else if (note.present) {
        // Not one the program wrote: nothing it names is touched.
        const QString aside = PendingRenames::setAsidePath(programFolder);
        const bool moved
            = std::rename(native(PendingRenames::notePath(programFolder)).constData(), native(aside).constData()) == 0;
        if (note.namesFiles)
            notice = u"يادداشت نيمه تمام نسخه پشتيبان در پوشه برنامه را اين برنامه ننوشته بود يا آسيب ديده بود؛ هيچ "
                     u"فايلي بر اساس آن تغيير نکرد."_s
                + (moved ? u" يادداشت با نام %1 کنار گذاشته شد."_s.arg(Reason::quotedPath(aside)) : QString());
    }
    // Opening the files lets SQLite roll back a transaction a kill interrupted (a
    // restore among them) and bring a file out of WAL; then the journals and
    // super-journals no transaction needs go.
    if (samePath(programFolder, ProgramFolder::path()))
        Database::removeStaleJournals();
    sweep(programFolder, waiting);
    return notice;
}
}
