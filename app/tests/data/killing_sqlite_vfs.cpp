/*
 * Puts a thin layer between SQLite and the VFS that was the default when the object was built.
 * Each file SQLite opens gets a small header holding the kill switch, followed by the platform's
 * own file, and callbacks step over that header to forward the call. Templates generate the
 * forwarding functions: `call` passes straight on, `counted` asks the kill switch first. openFile
 * ties the two halves together by filling in the header and choosing a method table, and the
 * constructor wires up and registers the VFS. The switch is held by reference, so it has to
 * outlive the shim and its open files.
 */
#include "killing_sqlite_vfs.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

namespace test_database {

namespace {

// The platform VFS's file lives right behind this header, in the same allocation.
struct KillingFile {
  // Has to stay the first member: SQLite hands back a pointer to this base, and the casts below
  // treat it as the whole KillingFile.
  sqlite3_file base;
  UpgradeKillSwitch* killSwitch;
};

// Skips the header by its size. With two 8-byte pointers that is 16 bytes, so a file at address
// 1000 has its platform file at 1016.
sqlite3_file* innerFile(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(KillingFile));
}

// The constructor stores `this` in pAppData, so the pointer holds only while the object stays at
// its address.
KillingSqliteVfs& shimOf(sqlite3_vfs* vfs) { return *static_cast<KillingSqliteVfs*>(vfs->pAppData); }

template <auto Method>
struct ForwardFile;

// Takes the return type and arguments from the member pointer, so one template fits callbacks of
// different signatures, including xShmBarrier, which returns void.
template <class R, class... Args, R (*sqlite3_io_methods::*Method)(sqlite3_file*, Args...)>
struct ForwardFile<Method> {
  static R call(sqlite3_file* file, Args... args) {
    sqlite3_file* inner = innerFile(file);
    return (inner->pMethods->*Method)(inner, args...);
  }
  // The same, after the kill switch has had its say.
  static R counted(sqlite3_file* file, Args... args) {
    // Comes before the forwarded call, so if the switch does not return normally, this operation
    // never reaches the platform's file.
    reinterpret_cast<KillingFile*>(file)->killSwitch->beforeWrite();
    return call(file, args...);
  }
};

template <auto Method>
struct ForwardVfs;

template <class R, class... Args, R (*sqlite3_vfs::*Method)(sqlite3_vfs*, Args...)>
struct ForwardVfs<Method> {
  // The platform's function receives its own sqlite3_vfs, not the shim, because it may rely on its
  // own fields there.
  static R call(sqlite3_vfs* vfs, Args... args) {
    sqlite3_vfs* inner = shimOf(vfs).inner();
    return (inner->*Method)(inner, args...);
  }
};

// Callbacks that belong to a later version than the one asked for stay null from the value
// initialisation.
constexpr sqlite3_io_methods methodsOfVersion(int version) {
  sqlite3_io_methods methods{};
  methods.iVersion = version;
  methods.xClose = ForwardFile<&sqlite3_io_methods::xClose>::call;
  methods.xRead = ForwardFile<&sqlite3_io_methods::xRead>::call;
  methods.xWrite = ForwardFile<&sqlite3_io_methods::xWrite>::counted;
  methods.xTruncate = ForwardFile<&sqlite3_io_methods::xTruncate>::counted;
  methods.xSync = ForwardFile<&sqlite3_io_methods::xSync>::counted;
  methods.xFileSize = ForwardFile<&sqlite3_io_methods::xFileSize>::call;
  methods.xLock = ForwardFile<&sqlite3_io_methods::xLock>::call;
  methods.xUnlock = ForwardFile<&sqlite3_io_methods::xUnlock>::call;
  methods.xCheckReservedLock = ForwardFile<&sqlite3_io_methods::xCheckReservedLock>::call;
  methods.xFileControl = ForwardFile<&sqlite3_io_methods::xFileControl>::call;
  methods.xSectorSize = ForwardFile<&sqlite3_io_methods::xSectorSize>::call;
  methods.xDeviceCharacteristics = ForwardFile<&sqlite3_io_methods::xDeviceCharacteristics>::call;
  if (version >= 2) {
    // The shared-memory index is rebuilt from the log after a crash, so its writes are not counted.
    methods.xShmMap = ForwardFile<&sqlite3_io_methods::xShmMap>::call;
    methods.xShmLock = ForwardFile<&sqlite3_io_methods::xShmLock>::call;
    methods.xShmBarrier = ForwardFile<&sqlite3_io_methods::xShmBarrier>::call;
    methods.xShmUnmap = ForwardFile<&sqlite3_io_methods::xShmUnmap>::call;
  }
  if (version >= 3) {
    methods.xFetch = ForwardFile<&sqlite3_io_methods::xFetch>::call;
    methods.xUnfetch = ForwardFile<&sqlite3_io_methods::xUnfetch>::call;
  }
  return methods;
}

// SQLite calls only what the file's table version offers, so the shim offers what the platform's file does.
const sqlite3_io_methods* methodsLike(const sqlite3_io_methods* inner) {
  static constexpr std::array<sqlite3_io_methods, 3> tables = {methodsOfVersion(1), methodsOfVersion(2),
                                                               methodsOfVersion(3)};
  // Version 2 picks index 1. A version above 3 is clamped to 3 and picks index 2, so the lookup
  // stays inside the array.
  return &tables[static_cast<std::size_t>(std::clamp(inner->iVersion, 1, 3) - 1)];
}

int openFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  KillingSqliteVfs& shim = shimOf(vfs);
  reinterpret_cast<KillingFile*>(file)->killSwitch = &shim.killSwitch();
  sqlite3_file* inner = innerFile(file);
  const int rc = shim.inner()->xOpen(shim.inner(), name, inner, flags, outFlags);
  // SQLite closes the file through pMethods whenever it is set, failed open or not.
  file->pMethods = inner->pMethods != nullptr ? methodsLike(inner->pMethods) : nullptr;
  return rc;
}

// Deletion counts as a write because removing the rollback journal is what commits a transaction
// in SQLite's DELETE journal mode.
int deleteFile(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  shimOf(vfs).killSwitch().beforeWrite();
  return ForwardVfs<&sqlite3_vfs::xDelete>::call(vfs, name, syncFolder);
}

}  // namespace

// The lookup has to precede registration: afterwards the default would be this very shim, and
// forwarding would call itself without end.
KillingSqliteVfs::KillingSqliteVfs(UpgradeKillSwitch& killSwitch)
    : _killSwitch(killSwitch), _inner(sqlite3_vfs_find(nullptr)) {
  if (_inner == nullptr) throw std::runtime_error("SQLite has no default VFS");
  _vfs.iVersion = 2;
  // SQLite allocates this many bytes per file, so it must cover the header and the platform's file
  // together.
  _vfs.szOsFile = static_cast<int>(sizeof(KillingFile)) + _inner->szOsFile;
  _vfs.mxPathname = _inner->mxPathname;
  _vfs.zName = "vexilo_killing";
  _vfs.pAppData = this;
  _vfs.xOpen = openFile;
  _vfs.xDelete = deleteFile;
  _vfs.xAccess = ForwardVfs<&sqlite3_vfs::xAccess>::call;
  _vfs.xFullPathname = ForwardVfs<&sqlite3_vfs::xFullPathname>::call;
  _vfs.xDlOpen = ForwardVfs<&sqlite3_vfs::xDlOpen>::call;
  _vfs.xDlError = ForwardVfs<&sqlite3_vfs::xDlError>::call;
  _vfs.xDlSym = ForwardVfs<&sqlite3_vfs::xDlSym>::call;
  _vfs.xDlClose = ForwardVfs<&sqlite3_vfs::xDlClose>::call;
  _vfs.xRandomness = ForwardVfs<&sqlite3_vfs::xRandomness>::call;
  _vfs.xSleep = ForwardVfs<&sqlite3_vfs::xSleep>::call;
  _vfs.xCurrentTime = ForwardVfs<&sqlite3_vfs::xCurrentTime>::call;
  _vfs.xGetLastError = ForwardVfs<&sqlite3_vfs::xGetLastError>::call;
  _vfs.xCurrentTimeInt64 = ForwardVfs<&sqlite3_vfs::xCurrentTimeInt64>::call;
  // The 1 makes this VFS the default, so connections opened without naming a VFS go through it.
  if (const int rc = sqlite3_vfs_register(&_vfs, 1); rc != SQLITE_OK) {
    throw std::runtime_error(std::string("sqlite3_vfs_register: ") + sqlite3_errstr(rc));
  }
}

// Connections opened through the shim must be closed by now, since they still refer to _vfs.
KillingSqliteVfs::~KillingSqliteVfs() { sqlite3_vfs_unregister(&_vfs); }

}  // namespace test_database
