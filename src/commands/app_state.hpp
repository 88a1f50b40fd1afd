#pragma once
// The one open company of the process, behind one mutex.
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "app_paths.hpp"
#include "db/sqlite.hpp"
#include "error.hpp"

namespace commands {

struct OpenCompany {
  std::string file;  // the file's name inside the companies folder, as it was opened
  db::Connection conn;
};

class AppState {
public:
  // Runs op(conn) on the open connection with the lock held; NoCompany when none is open.
  template <class F>
  auto with_conn(F&& op) -> std::invoke_result_t<F, db::Connection&> {
    std::lock_guard lock(mutex_);
    if (!open_) return std::unexpected(Error::no_company());
    return op(open_->conn);
  }

  // Runs op on the slot itself with the lock held: for the commands that put a
  // company in, take it out or compare it.
  template <class F>
  auto with_slot(F&& op) -> std::invoke_result_t<F, std::optional<OpenCompany>&> {
    std::lock_guard lock(mutex_);
    return op(open_);
  }

  std::optional<std::string> file();
  // Takes the open company out, closing its connection under the lock.
  void close();

private:
  std::mutex mutex_;
  std::optional<OpenCompany> open_;
};

// Whether the company now in the slot is the one a command remembered before it let go of the lock.
// Call it inside with_slot, in the same hold as the step that follows.
Status same_company(const std::optional<OpenCompany>& slot, const std::optional<std::string>& remembered);
// The same test, refusing with the caller's own message.
Status same_company(const std::optional<OpenCompany>& slot, const std::optional<std::string>& remembered,
                    std::string_view refusal);

// The companies folder inside the application data folder, created when missing.
Result<std::filesystem::path> companies_dir(const AppPaths& paths);

}  // namespace commands
