#include "commands/open_company.hpp"

#include <sys/stat.h>

#include "accountant/copy_restriction.hpp"
#include "companies/slug.hpp"
#include "db/connection.hpp"

namespace commands {

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

struct Opened {
  OpenCompany company;
  companies::CompanyInfo described;
  std::optional<FileIdentity> identity;  // of the file the connection reads; none when unsure
};

Result<Opened> open_file(const std::filesystem::path& folder, std::string_view file_name) {
  BEX_ASSIGN(auto path, companies::resolve(folder, file_name));
  auto absolute = std::filesystem::absolute(path);
  auto before = identity_of(absolute);
  BEX_ASSIGN(auto conn, db::open(absolute));
  // The same file before and after the open is the file the connection has.
  auto after = identity_of(absolute);
  // On a failure below, conn goes out of scope and is closed before the error is returned.
  BEX_ASSIGN(auto described, companies::info(conn, file_name));
  if (described.accountant_copy) BEX_TRY(accountant::restrict(conn));
  std::optional<FileIdentity> identity = before == after ? before : std::nullopt;
  return Opened{OpenCompany{std::string(file_name), std::move(conn)}, std::move(described), identity};
}

}  // namespace

Result<companies::CompanyInfo> open_company(const AppPaths& paths, AppState& state, std::string_view file_name) {
  BEX_ASSIGN(auto folder, companies_dir(paths));
  // A restore may replace the file between the open and the exchange: a connection to the file
  // it set aside would take entries into a file no longer in the folder, so it is opened again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    BEX_ASSIGN(auto opened, open_file(folder, file_name));
    bool installed = state.with_slot([&](std::optional<OpenCompany>& slot) {
      auto path = std::filesystem::absolute(folder / std::string(file_name));
      if (!opened.identity || identity_of(path) != opened.identity) return false;
      slot = std::move(opened.company);
      return true;
    });
    if (installed) return std::move(opened.described);
  }
  return invalid("Company file " + std::string(file_name) + " kept changing while it was being opened. Try again.");
}

}  // namespace commands
