/*
 * Puts a layer between SQLite and its default VFS, so tests can set the clock, make writes fail
 * and count syncs. install() registers the layer, and x_open then marks each file as watched or
 * counted by its name. The file methods pass calls on to the real file stored behind the layer's
 * own, and only x_write and x_sync consult those marks. Names are matched at open alone, so
 * fail_writes and count_syncs must name a file before it is opened.
 */
#include "test_vfs.hpp"

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <mutex>

namespace test_vfs {
namespace {

sqlite3_vfs* base = nullptr;
sqlite3_vfs shim;
sqlite3_io_methods file_methods;

// Unix milliseconds 'now' reads; below zero for the real clock.
std::atomic<std::int64_t> fixed_ms{-1};

// Guards failing_name and writes_left, which the watched files share.
std::mutex failing_mutex;
std::optional<std::string> failing_name;
int writes_left = 0;

// Guards counting_name only; syncs is atomic because x_sync raises it without the lock.
std::mutex counting_mutex;
std::string counting_name;
std::atomic<std::int64_t> syncs{0};

constexpr std::int64_t unix_epoch_julian_ms = 210866760000000;

// SQLite allocates szOsFile bytes per file: this struct, then the base VFS's own file, which
// inner() finds directly behind it. head must stay the first member, since as_file casts SQLite's
// pointer straight to File.
struct File {
  sqlite3_file head;  // pMethods of the shim
  bool watched;
  bool counted;
  sqlite3_file* inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* as_file(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

// Spends one write of the shared budget per call. After fail_writes("wal", 2) the first two writes
// to watched files pass, and the third and later ones fail until fail_writes is called again.
bool write_fails(File* file) {
  if (!file->watched) return false;
  std::lock_guard lock(failing_mutex);
  if (!failing_name) return false;
  if (writes_left > 0) {
    --writes_left;
    return false;
  }
  return true;
}

int x_close(sqlite3_file* f) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods ? inner->pMethods->xClose(inner) : SQLITE_OK;
}
int x_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xRead(inner, buf, n, at);
}
int x_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Returns before the real file is touched, so a failed write leaves no partial data.
  if (write_fails(as_file(f))) return SQLITE_IOERR_WRITE;
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xWrite(inner, buf, n, at);
}
int x_truncate(sqlite3_file* f, sqlite3_int64 size) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xTruncate(inner, size);
}
int x_sync(sqlite3_file* f, int flags) {
  // Counted before forwarding, so a sync that then fails counts too.
  if (as_file(f)->counted) ++syncs;
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xSync(inner, flags);
}
int x_file_size(sqlite3_file* f, sqlite3_int64* size) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xFileSize(inner, size);
}
int x_lock(sqlite3_file* f, int level) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xLock(inner, level);
}
int x_unlock(sqlite3_file* f, int level) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xUnlock(inner, level);
}
int x_check_reserved(sqlite3_file* f, int* out) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xCheckReservedLock(inner, out);
}
int x_file_control(sqlite3_file* f, int op, void* arg) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xFileControl(inner, op, arg);
}
int x_sector_size(sqlite3_file* f) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xSectorSize(inner);
}
int x_device(sqlite3_file* f) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xDeviceCharacteristics(inner);
}
int x_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xShmMap(inner, region, size, extend, out);
}
int x_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xShmLock(inner, offset, n, flags);
}
void x_shm_barrier(sqlite3_file* f) {
  auto* inner = as_file(f)->inner();
  inner->pMethods->xShmBarrier(inner);
}
int x_shm_unmap(sqlite3_file* f, int remove) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xShmUnmap(inner, remove);
}
int x_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xFetch(inner, at, n, out);
}
int x_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  auto* inner = as_file(f)->inner();
  return inner->pMethods->xUnfetch(inner, at, p);
}

int x_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = as_file(f);
  // SQLite calls xClose after a failed open unless pMethods is null, so it is set only once the
  // open has succeeded.
  file->head.pMethods = nullptr;
  file->inner()->pMethods = nullptr;
  int rc = base->xOpen(base, name, file->inner(), flags, out_flags);
  if (rc != SQLITE_OK) return rc;
  {
    std::lock_guard lock(failing_mutex);
    // SQLite passes a null name for temporary files; these are never watched or counted.
    file->watched = name && failing_name && std::strstr(name, failing_name->c_str()) != nullptr;
  }
  {
    std::lock_guard lock(counting_mutex);
    file->counted = name && !counting_name.empty() && std::strstr(name, counting_name.c_str()) != nullptr;
  }
  file->head.pMethods = &file_methods;
  return SQLITE_OK;
}

int x_current_time_int64(sqlite3_vfs*, sqlite3_int64* out) {
  std::int64_t ms = fixed_ms.load();
  if (ms < 0) return base->xCurrentTimeInt64(base, out);
  *out = ms + unix_epoch_julian_ms;
  return SQLITE_OK;
}

// Same clock as a Julian day number: 1970-01-01 00:00:00 gives 210866760000000 / 86400000 =
// 2440587.5.
int x_current_time(sqlite3_vfs* vfs, double* out) {
  sqlite3_int64 ms = 0;
  int rc = x_current_time_int64(vfs, &ms);
  *out = static_cast<double>(ms) / 86400000.0;
  return rc;
}

}  // namespace

void install() {
  // A second run would find the shim as the default and make it its own base, so that x_open would
  // call itself without end.
  static std::once_flag once;
  std::call_once(once, [] {
    base = sqlite3_vfs_find(nullptr);
    // The copy keeps the base's functions for everything not replaced below, such as deleting
    // files.
    shim = *base;
    shim.zName = "bexlor-test";
    shim.pNext = nullptr;
    // Room for both parts of File; the base's size alone would let its file overrun the
    // allocation.
    shim.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
    shim.xOpen = x_open;
    shim.xCurrentTime = x_current_time;
    shim.xCurrentTimeInt64 = x_current_time_int64;
    file_methods = sqlite3_io_methods{
        3,          x_close,       x_read,           x_write,        x_truncate,    x_sync,   x_file_size,
        x_lock,     x_unlock,      x_check_reserved, x_file_control, x_sector_size, x_device, x_shm_map,
        x_shm_lock, x_shm_barrier, x_shm_unmap,      x_fetch,        x_unfetch};
    sqlite3_vfs_register(&shim, 1);
  });
}

bool set_now(std::optional<std::string_view> utc) {
  if (!utc) {
    fixed_ms = -1;
    return true;
  }
  std::tm parts{};
  std::string text(*utc);
  const char* end = ::strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &parts);
  // Trailing text is refused, and the clock stays as it was.
  if (!end || *end != '\0') return false;
  // timegm reads the parts as UTC whatever the local zone: "1970-01-02 00:00:00" gives 86400 s,
  // stored as 86400000.
  fixed_ms = static_cast<std::int64_t>(::timegm(&parts)) * 1000;
  return true;
}

void fail_writes(std::optional<std::string> name_part, int writes) {
  std::lock_guard lock(failing_mutex);
  failing_name = std::move(name_part);
  writes_left = writes;
}

// Restarts the count at zero; an empty name_part marks no newly opened file.
void count_syncs(std::string name_part) {
  std::lock_guard lock(counting_mutex);
  counting_name = std::move(name_part);
  syncs = 0;
}

std::int64_t counted_syncs() { return syncs.load(); }

}  // namespace test_vfs
