#pragma once
#include <QString>
#include <functional>
#include <optional>

// Extracts, tests or lists a zip archive into a folder with one call, with the
// options of the old unzip library. Nothing in the program uses it yet.
//
// An entry whose name would leave the target folder (absolute, "..", another
// separator) and a symbolic link are never written; a folder on the way that is a
// symbolic link is not followed.

// The library's result codes.
namespace UnzipCode {
inline constexpr int Ok = 0;
inline constexpr int Warning = 1; // some entries skipped or refused
inline constexpr int Error = 2; // an entry could not be read (damaged)
inline constexpr int NoZip = 9; // the archive cannot be opened or is no zip
inline constexpr int Param = 10; // no archive named
inline constexpr int Disk = 50; // a file could not be written
inline constexpr int BadPassword = 82; // entries skipped for want of a password
}

// The answers of the replace prompt.
namespace UnzipReplace {
inline constexpr int No = 100;
inline constexpr int Yes = 102;
inline constexpr int None = 104; // no to this one and every further one
}

// The prompts, answered by whoever holds the wrapper (the window layer shows them
// as boxes). Without them an existing file is kept and a password declined.
struct UnzipPrompts {
    // "Overwrite <name>?": returns one of UnzipReplace.
    std::function<int(const QString& name)> replace;
    // The password for an entry; "" declines.
    std::function<QString()> password;
};

// What the last extraction of any instance left (the module state).
namespace CodeModule {
QString messages();
QString listing(); // header and one 80-column line per entry, each ending CR LF
int listCount();
}

struct UnzipFailure {
    int number = 0;
    QString description;
    QString source;
};

class CGUnzipFiles {
public:
    CGUnzipFiles() = default;

    bool ExtractOnlyNewer = false; // new files, and existing ones older than the entry
    bool SpaceToUnderScore = false;
    bool PromptOverwrite = false;
    int MessageLevel = 2; // 0 every message, 1 warnings and errors, 2 errors only
    bool WriteToStdOut = false; // the contents go to `output`, no file is written
    bool TestZip = false; // read and check every entry, write nothing
    int ExtractList = 0; // 0 extract, 1 list; any other value is refused (UnzipCode::Param)
    bool ExtractNewer = false; // only existing files older than the entry
    bool DisplayComment = false;
    bool HonorDirectories = true; // false: every file straight into the folder
    bool OverWriteFiles = true;
    bool ConvertCRtoCRLF = false; // a lone LF becomes CR LF
    bool Verbose = false;
    bool CaseSensitive = true;
    int Privilege = 0;
    QString ZipFileName;
    QString ExtractDir;

    UnzipPrompts prompts;
    // Where WriteToStdOut sends the contents of each entry, piece by piece as they are
    // inflated (false: the output failed, and the entry stops). Without it they go to
    // the program's standard output.
    std::function<bool(const char* bytes, qint64 size)> output;

    // Non-empty arguments replace ZipFileName and ExtractDir first. A numeric option
    // outside 16 bits fails (the failure says so) and returns -1.
    int Unzip(const QString& sZipFileName = {}, const QString& sExtractDir = {});
    QString GetLastMessage() const { return CodeModule::messages(); }
    std::optional<UnzipFailure> lastFailure() const { return m_failure; }

private:
    std::optional<UnzipFailure> m_failure;
};
