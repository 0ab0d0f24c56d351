#include "services/backup/ReadAhead.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>

namespace {
constexpr int kWindow = 4 * 1024 * 1024;

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    char* window;
    sqlite3_int64 start;
    int length;
};

sqlite3_vfs* g_real = nullptr;

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

int close(sqlite3_file* f)
{
    File* file = reinterpret_cast<File*>(f);
    sqlite3_free(file->window);
    file->window = nullptr;
    return file->real->pMethods->xClose(file->real);
}

int read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at)
{
    File* file = reinterpret_cast<File*>(f);
    if (n > kWindow || !file->window)
        return file->real->pMethods->xRead(file->real, buf, n, at);
    if (at < file->start || at + n > file->start + file->length) {
        sqlite3_int64 size = 0;
        int rc = file->real->pMethods->xFileSize(file->real, &size);
        if (rc != SQLITE_OK)
            return rc;
        file->start = at - at % kWindow;
        file->length = int(std::min<sqlite3_int64>(kWindow, std::max<sqlite3_int64>(0, size - file->start)));
        rc = file->length > 0 ? file->real->pMethods->xRead(file->real, file->window, file->length, file->start)
                              : SQLITE_OK;
        if (rc != SQLITE_OK) {
            file->length = 0;
            return rc;
        }
        // What lies past the end reads as SQLite expects it: zeros and a short read.
        if (at + n > file->start + file->length) {
            const sqlite3_int64 have = std::max<sqlite3_int64>(0, file->start + file->length - at);
            if (have > 0)
                std::memcpy(buf, file->window + (at - file->start), size_t(have));
            std::memset(static_cast<char*>(buf) + have, 0, size_t(n - have));
            return SQLITE_IOERR_SHORT_READ;
        }
    }
    std::memcpy(buf, file->window + (at - file->start), size_t(n));
    return SQLITE_OK;
}

int write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at)
{
    reinterpret_cast<File*>(f)->length = 0;
    return real(f)->pMethods->xWrite(real(f), buf, n, at);
}
int truncate(sqlite3_file* f, sqlite3_int64 size)
{
    reinterpret_cast<File*>(f)->length = 0;
    return real(f)->pMethods->xTruncate(real(f), size);
}
int sync(sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int lock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int unlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int checkReserved(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int control(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int sectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int characteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }

// Version 1: no shared memory (the copies are in the rollback journal mode) and no
// memory map.
const sqlite3_io_methods kMethods = { 1, close, read, write, truncate, sync, fileSize, lock, unlock, checkReserved,
    control, sectorSize, characteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };

int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->start = 0;
    file->length = 0;
    std::memset(file->real, 0, size_t(g_real->szOsFile));
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // Only the database file itself is read ahead; a journal is read as it is.
    file->window
        = rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) ? static_cast<char*>(sqlite3_malloc(kWindow)) : nullptr;
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}
}

namespace ReadAhead {
const char* vfsName()
{
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        g_real = sqlite3_vfs_find(nullptr);
        vfs = *g_real;
        vfs.zName = "ashvel-read-ahead";
        vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
        vfs.xOpen = open;
        sqlite3_vfs_register(&vfs, 0);
    });
    return vfs.zName;
}
}
