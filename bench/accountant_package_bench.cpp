// The accountant package on ten years of books (500,000 entries, 1,000,000 lines): making it
// beside its floor (VACUUM INTO, then the copy alone deflated at level 6 into a ZIP), and
// inspecting plus opening it beside inflating the copy entry to disk once. Peak memory is the
// process's: run one benchmark per process (--benchmark_filter) to read each one's own.
// Built with the project, never run by ctest.
#include <benchmark/benchmark.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "accountant/package.hpp"
#include "accountant/package_open.hpp"
#include "backups/copy.hpp"
#include "bench_books.hpp"

namespace {

using namespace bench_books;
namespace fs = std::filesystem;

// Removed with everything in it when the program ends.
const fs::path& work_dir() {
  static const bench_support::WorkDir dir(fs::temp_directory_path() /
                                          ("bexlor-package-bench-" + std::to_string(::getpid())));
  static const bool made = fs::create_directories(dir.path / "companies");
  (void)made;
  return dir.path;
}

void file_size_counter(benchmark::State& state, const char* name, const fs::path& path) {
  std::error_code ec;
  state.counters[name] = static_cast<double>(fs::file_size(path, ec)) / (1024.0 * 1024.0);
}

void BM_MakePackage(benchmark::State& state) {
  auto& conn = books().conn;
  fs::path package = work_dir() / "books.zip";
  for (auto _ : state) must(accountant::make_package(conn, package));
  file_size_counter(state, "package_MiB", package);
  record_memory(state);
}

void BM_MakePackageFloor(benchmark::State& state) {
  auto& conn = books().conn;
  fs::path copy = work_dir() / "floor.sqlite", archive = work_dir() / "floor.zip";
  for (auto _ : state) {
    fs::remove(copy);
    must(backups::write_copy(conn, copy));
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_source_t* source = zip_source_file(zip, copy.c_str(), 0, -1);
    zip_int64_t index = zip_file_add(zip, "copy.bexlorcopy", source, 0);
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    if (zip_close(zip) != 0) die(Error::invalid(zip_strerror(zip)));
  }
  file_size_counter(state, "copy_MiB", copy);
  record_memory(state);
}

const fs::path& made_package() {
  static const fs::path package = [] {
    fs::path path = work_dir() / "to-open.zip";
    if (!fs::exists(path)) must(accountant::make_package(books().conn, path));
    return path;
  }();
  return package;
}

void BM_InspectAndOpen(benchmark::State& state) {
  const auto& package = made_package();
  fs::path companies = work_dir() / "companies";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(companies);
    fs::create_directories(companies);
    state.ResumeTiming();
    must(accountant::inspect_package(companies, package));
    must(accountant::open_package(companies, package));
  }
  record_memory(state);
}

void BM_InflateCopyFloor(benchmark::State& state) {
  const auto& package = made_package();
  fs::path out = work_dir() / "inflated.sqlite";
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    int code = 0;
    zip_t* zip = zip_open(package.c_str(), ZIP_RDONLY, &code);
    zip_file_t* entry = zip_fopen_index(zip, 0, 0);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    for (zip_int64_t got; (got = zip_fread(entry, buffer.data(), buffer.size())) > 0;) file.write(buffer.data(), got);
    zip_fclose(entry);
    zip_discard(zip);
  }
  file_size_counter(state, "copy_MiB", out);
  record_memory(state);
}

BENCHMARK(BM_MakePackage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MakePackageFloor)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InspectAndOpen)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InflateCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
