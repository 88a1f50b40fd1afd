// Building the demo company in a folder on disk, beside two floors: creating an ordinary company
// file, and a freshly migrated file given the finished demo's rows by INSERT … SELECT in one
// transaction. The build's commits are counted as syncs of its write-ahead log (one per commit
// with synchronous FULL). Peak memory is the process's: run one benchmark per process
// (--benchmark_filter) to read each one's own. Built with the project, never run by ctest.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "companies/company_files.hpp"
#include "db/connection.hpp"
#include "demo/demo.hpp"
#include "test_vfs.hpp"

namespace {

using namespace bench_support;
namespace fs = std::filesystem;

// On disk beside the working folder (not a memory file system), removed at the end.
const fs::path& work_dir() {
  static const WorkDir dir(fs::current_path() / ("bexlor-demo-bench-" + std::to_string(::getpid())));
  return dir.path;
}

void BM_DemoCreate(benchmark::State& state) {
  test_vfs::install();
  fs::path folder = work_dir() / "demo";
  fs::create_directories(folder);
  std::int64_t commits = 0;
  for (auto _ : state) {
    test_vfs::count_syncs(std::string(demo::build_name) + "-wal");
    must(demo::create(folder));
    commits = test_vfs::counted_syncs();
  }
  state.counters["commits"] = static_cast<double>(commits);
  record_memory(state);
}

void BM_OrdinaryCompanyFloor(benchmark::State& state) {
  test_vfs::install();
  fs::path folder = work_dir() / "ordinary";
  fs::create_directories(folder);
  std::int64_t commits = 0;
  for (auto _ : state) {
    companies::remove_with_companions(folder / "floor-co.sqlite");
    test_vfs::count_syncs("floor-co.sqlite-wal");
    must(companies::create(folder, "Floor Co", 1, {"purchases"}));
    commits = test_vfs::counted_syncs();
  }
  state.counters["commits"] = static_cast<double>(commits);
  record_memory(state);
}

// The finished demo's rows put into a fresh file with no checks and one commit.
void BM_FilledFileFloor(benchmark::State& state) {
  test_vfs::install();
  fs::path folder = work_dir() / "filled";
  fs::create_directories(folder);
  must(demo::create(folder));
  fs::path source = fs::absolute(folder / demo::file_name);
  fs::path target = fs::absolute(folder / "filled.sqlite");
  std::vector<std::string> tables;
  {
    auto conn = must(db::open(source));
    auto stmt = must(conn.prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    tables = must(stmt.collect([](db::Statement& row) { return row.text(0); }));
  }
  std::string copy = "BEGIN;";
  for (const auto& table : tables)
    copy += "DELETE FROM main.\"" + table + "\"; INSERT INTO main.\"" + table + "\" SELECT * FROM finished.\"" + table +
            "\";";
  copy += "COMMIT;";
  for (auto _ : state) {
    companies::remove_with_companions(target);
    auto conn = must(db::open(target));
    must(conn.exec("PRAGMA foreign_keys = OFF"));
    must(conn.execute("ATTACH DATABASE ?1 AS finished", source.string()));
    must(conn.exec(copy));
  }
  record_memory(state);
}

BENCHMARK(BM_DemoCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrdinaryCompanyFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledFileFloor)->Unit(benchmark::kMillisecond);

}  // namespace
