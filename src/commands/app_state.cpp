#include "commands/app_state.hpp"

#include <system_error>

namespace commands {

std::optional<std::string> AppState::file() {
  std::lock_guard lock(mutex_);
  if (!open_) return std::nullopt;
  return open_->file;
}

void AppState::close() {
  std::lock_guard lock(mutex_);
  open_.reset();
}

Status same_company(const std::optional<OpenCompany>& slot, const std::optional<std::string>& remembered) {
  std::optional<std::string> now;
  if (slot) now = slot->file;
  if (now == remembered) return {};
  return invalid("A different company was opened while Stripe was being contacted. Try again.");
}

Status same_company(const std::optional<OpenCompany>& slot, const std::optional<std::string>& remembered,
                    std::string_view refusal) {
  if (slot && remembered && slot->file == *remembered) return {};
  return invalid(refusal);
}

Result<std::filesystem::path> companies_dir(const AppPaths& paths) {
  BEX_ASSIGN(auto data_dir, paths.data_dir());
  auto dir = data_dir / "companies";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail(Error::io(ec.message()));
  return dir;
}

}  // namespace commands
