#pragma once
// What the benchmarks share: ending the run on a failed setup step, and the memory counters.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <filesystem>
#include <string>

#include "db/sqlite.hpp"
#include "error.hpp"

namespace bench_support {

[[noreturn]] inline void die(const Error& error) {
  std::fprintf(stderr, "bench setup failed: %s\n", error.message().c_str());
  std::exit(1);
}

template <class T>
T must(Result<T> result) {
  if (!result) die(result.error());
  return std::move(*result);
}
inline void must(Status status) {
  if (!status) die(status.error());
}

// Steps every row of a floor query once, reading each column as a row reader would; answers
// how many rows there were.
inline std::int64_t read_every_row(db::Statement& stmt) {
  must(stmt.reset());
  std::int64_t rows = 0;
  std::size_t bytes = 0;
  while (must(stmt.step())) {
    ++rows;
    for (int c = 0; c < stmt.column_count(); ++c) bytes += stmt.is_null(c) ? 0 : stmt.text(c).size();
  }
  benchmark::DoNotOptimize(bytes);
  return rows;
}

// The process's peak resident size so far and SQLite's heap now.
inline void record_memory(benchmark::State& state) {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["sqlite_heap_MiB"] = static_cast<double>(sqlite3_memory_used()) / (1024.0 * 1024.0);
}

// The benchmark's company file: BEXLOR_BENCH_BOOKS when set (kept, and reused once made), else a
// file in a temporary folder of its own, removed with it. Declare it before the connection, so
// the connection closes first.
struct BooksFile {
  std::filesystem::path dir, file;
  bool fresh = false;  // nothing there yet: the books are to be generated

  explicit BooksFile(const std::string& name) {
    if (const char* kept = std::getenv("BEXLOR_BENCH_BOOKS")) {
      file = kept;
    } else {
      dir = std::filesystem::temp_directory_path() / ("bexlor-" + name + "-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir);
      file = dir / "books.sqlite";
    }
    fresh = !std::filesystem::exists(file);
  }
  ~BooksFile() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  BooksFile(const BooksFile&) = delete;
  BooksFile& operator=(const BooksFile&) = delete;
};

// A folder of the benchmark's own, removed with everything in it when the object goes.
struct WorkDir {
  std::filesystem::path path;
  explicit WorkDir(std::filesystem::path at) : path(std::move(at)) { std::filesystem::create_directories(path); }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;
};

}  // namespace bench_support
