#include "commands/open_company.hpp"

#include "accountant/copy_restriction.hpp"
#include "companies/slug.hpp"
#include "db/connection.hpp"

namespace commands {

Result<companies::CompanyInfo> open_company(const AppPaths& paths, AppState& state, std::string_view file_name) {
  BEX_ASSIGN(auto folder, companies_dir(paths));
  BEX_ASSIGN(auto path, companies::resolve(folder, file_name));
  BEX_ASSIGN(auto conn, db::open(std::filesystem::absolute(path)));
  // On a failure below, conn goes out of scope and is closed before the error is returned.
  BEX_ASSIGN(auto described, companies::info(conn, file_name));
  if (described.accountant_copy) BEX_TRY(accountant::restrict(conn));
  OpenCompany opened{std::string(file_name), std::move(conn)};
  state.with_slot([&](std::optional<OpenCompany>& slot) {
    slot = std::move(opened);
    return 0;
  });
  return described;
}

}  // namespace commands
