#include "sync_count.h"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/file_sync.h"

namespace benchsyncs {
namespace {

std::atomic<std::uint64_t> g_sqliteSyncs{0};
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_counting;

// Our file: the methods below, then the real VFS's file.
struct File {
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* F(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

int Close(sqlite3_file* f) { return F(f)->real()->pMethods->xClose(F(f)->real()); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return F(f)->real()->pMethods->xRead(F(f)->real(), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return F(f)->real()->pMethods->xWrite(F(f)->real(), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 s) { return F(f)->real()->pMethods->xTruncate(F(f)->real(), s); }
int Sync(sqlite3_file* f, int flags) {
    g_sqliteSyncs.fetch_add(1, std::memory_order_relaxed);
    return F(f)->real()->pMethods->xSync(F(f)->real(), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* s) { return F(f)->real()->pMethods->xFileSize(F(f)->real(), s); }
int Lock(sqlite3_file* f, int l) { return F(f)->real()->pMethods->xLock(F(f)->real(), l); }
int Unlock(sqlite3_file* f, int l) { return F(f)->real()->pMethods->xUnlock(F(f)->real(), l); }
int CheckReserved(sqlite3_file* f, int* r) { return F(f)->real()->pMethods->xCheckReservedLock(F(f)->real(), r); }
int Control(sqlite3_file* f, int op, void* a) { return F(f)->real()->pMethods->xFileControl(F(f)->real(), op, a); }
int SectorSize(sqlite3_file* f) { return F(f)->real()->pMethods->xSectorSize(F(f)->real()); }
int Device(sqlite3_file* f) { return F(f)->real()->pMethods->xDeviceCharacteristics(F(f)->real()); }
int ShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return F(f)->real()->pMethods->xShmMap(F(f)->real(), i, sz, ext, p);
}
int ShmLock(sqlite3_file* f, int o, int n, int fl) { return F(f)->real()->pMethods->xShmLock(F(f)->real(), o, n, fl); }
void ShmBarrier(sqlite3_file* f) { F(f)->real()->pMethods->xShmBarrier(F(f)->real()); }
int ShmUnmap(sqlite3_file* f, int d) { return F(f)->real()->pMethods->xShmUnmap(F(f)->real(), d); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return F(f)->real()->pMethods->xFetch(F(f)->real(), o, n, p);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return F(f)->real()->pMethods->xUnfetch(F(f)->real(), o, p); }

const sqlite3_io_methods kMethods = {3,        Close,         Read,    Write,      Truncate, Sync,   FileSize,
                                     Lock,     Unlock,        CheckReserved, Control, SectorSize, Device,
                                     ShmMap,   ShmLock,       ShmBarrier,    ShmUnmap, Fetch,   Unfetch};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = F(f);
    file->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, file->real(), flags, outFlags);
    if (file->real()->pMethods) file->base.pMethods = &kMethods;
    return rc;
}
int Delete(sqlite3_vfs*, const char* n, int s) { return g_real->xDelete(g_real, n, s); }
int Access(sqlite3_vfs*, const char* n, int fl, int* o) { return g_real->xAccess(g_real, n, fl, o); }
int FullPath(sqlite3_vfs*, const char* n, int sz, char* o) { return g_real->xFullPathname(g_real, n, sz, o); }
void* DlOpen(sqlite3_vfs*, const char* n) { return g_real->xDlOpen(g_real, n); }
void DlError(sqlite3_vfs*, int n, char* m) { g_real->xDlError(g_real, n, m); }
void (*DlSym(sqlite3_vfs*, void* h, const char* s))(void) { return g_real->xDlSym(g_real, h, s); }
void DlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int Randomness(sqlite3_vfs*, int n, char* o) { return g_real->xRandomness(g_real, n, o); }
int Sleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int CurrentTime(sqlite3_vfs*, double* t) { return g_real->xCurrentTime(g_real, t); }
int LastError(sqlite3_vfs*, int n, char* m) { return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, m) : 0; }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* t) { return g_real->xCurrentTimeInt64(g_real, t); }

void Install() {
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_counting, 0, sizeof g_counting);
    g_counting.iVersion = 2;
    g_counting.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_counting.mxPathname = g_real->mxPathname;
    g_counting.zName = "counting";
    g_counting.xOpen = Open;
    g_counting.xDelete = Delete;
    g_counting.xAccess = Access;
    g_counting.xFullPathname = FullPath;
    g_counting.xDlOpen = DlOpen;
    g_counting.xDlError = DlError;
    g_counting.xDlSym = DlSym;
    g_counting.xDlClose = DlClose;
    g_counting.xRandomness = Randomness;
    g_counting.xSleep = Sleep;
    g_counting.xCurrentTime = CurrentTime;
    g_counting.xGetLastError = LastError;
    g_counting.xCurrentTimeInt64 = CurrentTimeInt64;
    sqlite3_vfs_register(&g_counting, 1);
}

}  // namespace

std::uint64_t Syncs() {
    static std::once_flag once;
    std::call_once(once, Install);
    return g_sqliteSyncs.load(std::memory_order_relaxed) + platform::FileSyncCount();
}

// Counting from the program's start: a closed connection serves later opens of
// its file, so one opened before the first count would never be counted.
const std::uint64_t g_countingFromTheStart = Syncs();

}  // namespace benchsyncs
