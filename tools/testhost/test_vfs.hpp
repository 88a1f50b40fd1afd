#pragma once
// A VFS for tests that stands in as SQLite's default and forwards everything to the one it
// replaces, except that the time SQLite's 'now' reads can be set, and writes to chosen files can
// be made to fail. Install it before the first connection is opened.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace test_vfs {

void install();

// The UTC time 'now' gives from here on, "YYYY-MM-DD HH:MM:SS"; none gives the real clock back.
// False for a text that isn't such a time.
bool set_now(std::optional<std::string_view> utc);

// After `writes` more writes to files whose name contains `name_part`, every further write to
// them fails with a disk error; none stops failing.
void fail_writes(std::optional<std::string> name_part, int writes = 0);

// Syncs of files whose name contains `name_part` from here on; in WAL mode with synchronous
// FULL each commit syncs the log once. counted() answers how many so far.
void count_syncs(std::string name_part);
std::int64_t counted_syncs();

}  // namespace test_vfs
