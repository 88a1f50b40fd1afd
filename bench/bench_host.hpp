#pragma once
// A benchmark's company file, generated once (or kept at a path the environment names), open as
// the open company behind the real command table.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench_support.hpp"
#include "commands/dispatch.hpp"
#include "db/connection.hpp"

namespace bench_support {

class BenchHost {
public:
  // fill writes the books into a fresh file; a kept file that exists is used as it is.
  BenchHost(const char* keep_variable, const std::string& name, const std::function<void(db::Connection&)>& fill) {
    if (const char* kept = std::getenv(keep_variable)) {
      file_ = kept;
    } else {
      dir_ = std::filesystem::temp_directory_path() / ("bexlor-" + name + "-bench-" + std::to_string(::getpid()));
      std::filesystem::create_directories(dir_);
      file_ = dir_ / "books.sqlite";
    }
    const bool fresh = !std::filesystem::exists(file_);
    auto conn = must(db::open(file_));
    if (fresh) fill(conn);
    state_.with_slot([&](std::optional<commands::OpenCompany>& slot) {
      slot = commands::OpenCompany{file_.filename().string(), std::move(conn)};
      return 0;
    });
  }
  ~BenchHost() {
    state_.close();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  // A command's answer; a refusal ends the run.
  std::string call(std::string_view name, const std::string& args) {
    auto answer = commands::run_command(context_, *commands::find_command(name), args);
    if (!answer.ok) die(Error::invalid(answer.json));
    return std::move(answer.json);
  }
  template <class F>
  void with_conn(F&& f) {
    must(state_.with_conn([&](db::Connection& conn) -> Status {
      f(conn);
      return {};
    }));
  }

private:
  std::filesystem::path dir_, file_;
  commands::AppState state_;
  AppPaths paths_ = AppPaths::fixed(std::filesystem::temp_directory_path(), std::nullopt);
  commands::Context context_{state_, paths_};
};

}  // namespace bench_support
