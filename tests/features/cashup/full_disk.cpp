/*
 * Puts a layer between SQLite and its default file system that passes calls on, but answers file
 * writes with SQLITE_FULL while a switch is on. The constructor closes the database and makes the
 * layer the default, so that the next open goes through it; the destructor undoes this in reverse.
 * The state is global because SQLite calls plain functions, so only one FullDisk may exist at a
 * time.
 */
#include "full_disk.h"

#include "core/database/database_helper.h"

#include <sqlite3.h>

#include <cstring>

namespace tabrune::test {

namespace {

// Atomic, because the test flips the switch while writes may come from the thread that runs the
// database jobs.
std::atomic<bool> g_full{false};
std::atomic<int> g_refused{0};
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this must outlive the registration and
// has static storage.
sqlite3_vfs g_vfs;

// A file of the wrapping layer: the real file's handle follows it in the same allocation.
struct FullDiskFile {
    // Must stay the first member: SQLite hands back a sqlite3_file*, and innerOf casts that same
    // address to FullDiskFile.
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* innerOf(sqlite3_file* f) { return reinterpret_cast<FullDiskFile*>(f)->real; }

int fdClose(sqlite3_file* f)
{
    const int rc = innerOf(f)->pMethods->xClose(innerOf(f));
    // SQLite takes a null pMethods as a file that is not open, so the handle is not closed twice.
    f->pMethods = nullptr;
    return rc;
}
int fdRead(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return innerOf(f)->pMethods->xRead(innerOf(f), out, n, at); }
int fdWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 at)
{
    // Refused before the real file is touched, so no part of the data lands. Reads, truncation and
    // deletion still work, which leaves SQLite able to roll back.
    if (g_full) {
        ++g_refused;
        return SQLITE_FULL;
    }
    return innerOf(f)->pMethods->xWrite(innerOf(f), data, n, at);
}
int fdTruncate(sqlite3_file* f, sqlite3_int64 size) { return innerOf(f)->pMethods->xTruncate(innerOf(f), size); }
int fdSync(sqlite3_file* f, int flags) { return innerOf(f)->pMethods->xSync(innerOf(f), flags); }
int fdFileSize(sqlite3_file* f, sqlite3_int64* size) { return innerOf(f)->pMethods->xFileSize(innerOf(f), size); }
int fdLock(sqlite3_file* f, int level) { return innerOf(f)->pMethods->xLock(innerOf(f), level); }
int fdUnlock(sqlite3_file* f, int level) { return innerOf(f)->pMethods->xUnlock(innerOf(f), level); }
int fdCheckReservedLock(sqlite3_file* f, int* out) { return innerOf(f)->pMethods->xCheckReservedLock(innerOf(f), out); }
int fdFileControl(sqlite3_file* f, int op, void* arg) { return innerOf(f)->pMethods->xFileControl(innerOf(f), op, arg); }
int fdSectorSize(sqlite3_file* f) { return innerOf(f)->pMethods->xSectorSize(innerOf(f)); }
int fdDeviceCharacteristics(sqlite3_file* f) { return innerOf(f)->pMethods->xDeviceCharacteristics(innerOf(f)); }
int fdShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return innerOf(f)->pMethods->xShmMap(innerOf(f), region, size, extend, out);
}
int fdShmLock(sqlite3_file* f, int offset, int n, int flags) { return innerOf(f)->pMethods->xShmLock(innerOf(f), offset, n, flags); }
void fdShmBarrier(sqlite3_file* f) { innerOf(f)->pMethods->xShmBarrier(innerOf(f)); }
int fdShmUnmap(sqlite3_file* f, int deleteFlag) { return innerOf(f)->pMethods->xShmUnmap(innerOf(f), deleteFlag); }
int fdFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return innerOf(f)->pMethods->xFetch(innerOf(f), at, n, out); }
int fdUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return innerOf(f)->pMethods->xUnfetch(innerOf(f), at, p); }

// Filled by position, so the order must be that of sqlite3_io_methods. Version 3 is the one that
// includes xFetch and xUnfetch.
const sqlite3_io_methods kMethods = {3,         fdClose,     fdRead,      fdWrite,      fdTruncate,
                                     fdSync,    fdFileSize,  fdLock,      fdUnlock,     fdCheckReservedLock,
                                     fdFileControl, fdSectorSize, fdDeviceCharacteristics, fdShmMap, fdShmLock,
                                     fdShmBarrier, fdShmUnmap, fdFetch,     fdUnfetch};

int fdOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<FullDiskFile*>(f);
    // The real handle starts right behind this struct, in the extra bytes that szOsFile asks
    // SQLite to allocate.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    f->pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real, flags, outFlags);
    // Decided by pMethods, not rc: a failed xOpen may still set it, and SQLite then calls xClose,
    // which must reach the real file. Left null, no close follows.
    if (file->real->pMethods)
        f->pMethods = &kMethods;
    return rc;
}

int fdDelete(sqlite3_vfs*, const char* name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int fdAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int fdFullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return g_real->xFullPathname(g_real, name, n, out); }
int fdRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int fdSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int fdCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int fdGetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0; }
int fdCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }
void* fdDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void fdDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*fdDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void fdDlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }

}  // namespace

FullDisk::FullDisk()
{
    (void)DatabaseHelper::instance().close();
    // Looked up before the layer is registered as default; afterwards this would find the layer
    // itself and its calls would never end.
    g_real = sqlite3_vfs_find(nullptr);
    // Also clears the list link that an earlier registration left in the struct.
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = int(sizeof(FullDiskFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "tabrune-test-full-disk";
    g_vfs.xOpen = fdOpen;
    g_vfs.xDelete = fdDelete;
    g_vfs.xAccess = fdAccess;
    g_vfs.xFullPathname = fdFullPathname;
    g_vfs.xRandomness = fdRandomness;
    g_vfs.xSleep = fdSleep;
    g_vfs.xCurrentTime = fdCurrentTime;
    g_vfs.xGetLastError = fdGetLastError;
    g_vfs.xCurrentTimeInt64 = fdCurrentTimeInt64;
    if (g_real->xDlOpen) {
        g_vfs.xDlOpen = fdDlOpen;
        g_vfs.xDlError = fdDlError;
        g_vfs.xDlSym = fdDlSym;
        g_vfs.xDlClose = fdDlClose;
    }
    g_full = false;
    g_refused = 0;
    sqlite3_vfs_register(&g_vfs, 1);
}

FullDisk::~FullDisk()
{
    // Lifted first, so that writes made while closing succeed. The close must precede the
    // unregistering, as an open connection still uses g_vfs.
    g_full = false;
    (void)DatabaseHelper::instance().close();
    sqlite3_vfs_unregister(&g_vfs);
    if (g_real)
        sqlite3_vfs_register(g_real, 1);
}

void FullDisk::fill(bool full) { g_full = full; }

// Counts refused xWrite calls since construction, not failed statements; fill(false) does not
// reset it.
int FullDisk::refusedWrites() { return g_refused; }

}  // namespace tabrune::test
