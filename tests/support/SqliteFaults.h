#pragma once
// Faults of the disk as SQLite meets them: a file system layer put in front of SQLite's
// own, which asks a rule before each read, write, sync and truncation of a file (by its
// path) and fails it with the code the rule gives: a read error of a stick, a disk that
// is full. The rule is empty (nothing fails) until a test sets it.
//
// Include in exactly one source file of a test program, and install() before the
// connections under test are opened.
#include <QString>

#include <cstring>
#include <functional>
#include <sqlite3.h>

namespace SqliteFaults {
// Delete is asked once the file is gone: failing it is a folder sync that failed after.
enum class Op { Read, Write, Sync, Truncate, Delete };

// Returns SQLITE_OK to let the call through, or the code to fail it with.
using Rule = std::function<int(Op op, const QString& path)>;

inline Rule& rule()
{
    static Rule r;
    return r;
}

// The rule for the life of the object, so a test that stops half-way leaves none behind.
class ScopedRule {
public:
    explicit ScopedRule(Rule r) { rule() = std::move(r); }
    ~ScopedRule() { rule() = {}; }
    ScopedRule(const ScopedRule&) = delete;
    ScopedRule& operator=(const ScopedRule&) = delete;
};

namespace detail {
    struct File {
        sqlite3_file base;
        const char* name;
        sqlite3_file* real;
    };

    inline sqlite3_vfs*& realVfs()
    {
        static sqlite3_vfs* v = nullptr;
        return v;
    }

    inline int decide(sqlite3_file* f, Op op)
    {
        const File* file = reinterpret_cast<File*>(f);
        if (!rule() || !file->name)
            return SQLITE_OK;
        return rule()(op, QString::fromUtf8(file->name));
    }

    inline sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    inline int close(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
    inline int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
    {
        if (const int rc = decide(f, Op::Read))
            return rc;
        return real(f)->pMethods->xRead(real(f), buf, n, at);
    }
    inline int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
    {
        if (const int rc = decide(f, Op::Write))
            return rc;
        return real(f)->pMethods->xWrite(real(f), buf, n, at);
    }
    inline int truncate(sqlite3_file* f, sqlite3_int64 size)
    {
        if (const int rc = decide(f, Op::Truncate))
            return rc;
        return real(f)->pMethods->xTruncate(real(f), size);
    }
    inline int sync(sqlite3_file* f, int flags)
    {
        if (const int rc = decide(f, Op::Sync))
            return rc;
        return real(f)->pMethods->xSync(real(f), flags);
    }
    inline int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
    inline int lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
    inline int unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
    inline int checkReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
    inline int control(sqlite3_file* f, int op, void* arg)
    {
        // The file pointer asked for is this layer's, so reads through it meet the rule.
        if (op == SQLITE_FCNTL_FILE_POINTER) {
            *static_cast<sqlite3_file**>(arg) = f;
            return SQLITE_OK;
        }
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    }
    inline int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
    inline int characteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
    inline int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
    {
        return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
    }
    inline int shmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    }
    inline void shmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
    inline int shmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
    // No memory-mapped reads: every read goes through read() above.
    inline int fetch(sqlite3_file*, sqlite3_int64, int, void** out)
    {
        *out = nullptr;
        return SQLITE_OK;
    }
    inline int unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

    inline const sqlite3_io_methods methods = { 3, close, read, write, truncate, sync, fileSize, lock, unlock,
        checkReserved, control, sectorSize, characteristics, shmMap, shmLock, shmBarrier, shmUnmap, fetch, unfetch };

    inline int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->name = name;
        std::memset(file->real, 0, size_t(realVfs()->szOsFile));
        const int rc = realVfs()->xOpen(realVfs(), name, file->real, flags, outFlags);
        file->base.pMethods = file->real->pMethods ? &methods : nullptr;
        return rc;
    }
}

inline int remove(sqlite3_vfs*, const char* name, int syncDir)
{
    const int rc = detail::realVfs()->xDelete(detail::realVfs(), name, syncDir);
    if (rc == SQLITE_OK && rule() && name)
        return rule()(Op::Delete, QString::fromUtf8(name));
    return rc;
}

inline void install()
{
    static sqlite3_vfs shim;
    if (detail::realVfs())
        return;
    detail::realVfs() = sqlite3_vfs_find(nullptr);
    shim = *detail::realVfs();
    shim.zName = "faults";
    shim.szOsFile = int(sizeof(detail::File)) + detail::realVfs()->szOsFile;
    shim.xOpen = detail::open;
    shim.xDelete = remove;
    sqlite3_vfs_register(&shim, 1);
}
}
