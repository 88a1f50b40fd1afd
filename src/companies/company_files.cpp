#include "companies/company_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <system_error>

#include "companies/slug.hpp"
#include "db/connection.hpp"
#include "modules/modules.hpp"
#include "text/unicode.hpp"

namespace companies {
namespace fs = std::filesystem;

namespace {

// What the listing shows for one file; a file that can't be read stands under its own name.
CompanyFile describe_listed(const fs::path& path, const std::string& file_name) {
  CompanyFile company{file_name, file_name, false};
  auto conn = db::Connection::open(fs::absolute(path), SQLITE_OPEN_READONLY);
  if (!conn) return company;
  // A file put into the folder by hand could make its name an endless view.
  using namespace std::chrono_literals;
  db::TimeLimit limit(*conn, 2s);
  if (auto stmt = conn->prepare("SELECT name FROM company_info WHERE id = 1")) {
    if (auto row = stmt->step(); row && *row && sqlite3_column_type(stmt->handle(), 0) == SQLITE_TEXT)
      company.name = stmt->text(0);
  }
  if (auto stmt = conn->prepare("SELECT copy_id IS NOT NULL FROM company_info WHERE id = 1")) {
    if (auto row = stmt->step(); row && *row) company.accountant_copy = stmt->boolean(0);
  }
  return company;
}

// A regular file of the folder itself: no FIFO or device (opening one can hang), and no link
// to a file elsewhere.
bool is_listable(const fs::directory_entry& entry, const fs::path& folder) {
  std::error_code ec;
  auto status = entry.symlink_status(ec);
  if (ec) return false;
  if (fs::is_regular_file(status)) return true;
  if (!fs::is_symlink(status)) return false;
  auto target = fs::canonical(entry.path(), ec);
  if (ec || !fs::is_regular_file(target, ec) || ec) return false;
  return target.parent_path() == fs::canonical(folder, ec) && !ec;
}

bool exists_in_any_form(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Creates the file only when nothing of that name exists, so that of two creations of
// one name at the same moment only one goes on; the other touches nothing.
Result<bool> create_exclusively(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    return fail(Error::io(std::error_code(errno, std::generic_category()).message()));
  }
  ::close(fd);
  return true;
}

Status fill_new_company(const fs::path& path, std::string_view name, std::uint32_t month,
                        const std::vector<std::string>& modules) {
  BEX_ASSIGN(auto conn, db::open(path));
  BEX_TRY(conn.execute("INSERT INTO company_info (id, name, fiscal_year_start_month, setup_done) VALUES (1, ?1, ?2, 0)",
                       name, month));
  BEX_TRY(modules::set_enabled(conn, modules));
  return {};
}

}  // namespace

Json to_json(const CompanyFile& company) {
  Json out = Json::object();
  out["file"] = company.file;
  out["name"] = company.name;
  out["accountantCopy"] = company.accountant_copy;
  return out;
}

Result<std::vector<CompanyFile>> list(const fs::path& folder) {
  std::vector<CompanyFile> companies;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return fail(Error::io(ec.message()));
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return fail(Error::io(ec.message()));
    std::string file_name = it->path().filename().string();
    if (!text::is_valid_utf8(file_name)) continue;
    if (file_name.size() <= company_extension.size() || !file_name.ends_with(company_extension)) continue;
    if (!is_listable(*it, folder)) continue;
    companies.push_back(describe_listed(it->path(), file_name));
  }
  if (ec) return fail(Error::io(ec.message()));
  std::vector<std::pair<std::string, CompanyFile>> keyed;
  keyed.reserve(companies.size());
  for (auto& company : companies) keyed.emplace_back(text::lower_full(company.name), std::move(company));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<CompanyFile> sorted;
  sorted.reserve(keyed.size());
  for (auto& [key, company] : keyed) sorted.push_back(std::move(company));
  return sorted;
}

Result<CompanyFile> create(const fs::path& folder, std::string_view typed_name, std::uint32_t fiscal_year_start_month,
                           const std::vector<std::string>& modules) {
  std::string name = text::trim_white_space(typed_name);
  if (fiscal_year_start_month < 1 || fiscal_year_start_month > 12)
    return invalid("Fiscal year start month must be 1-12.");
  std::string slug = slugify(name);
  if (slug.empty()) return invalid("Company name must contain letters or numbers.");
  std::string file_name = slug + std::string(company_extension);
  fs::path path = fs::absolute(folder / file_name);
  std::string taken = name + " has already been set up on this computer.";
  if (exists_in_any_form(path)) return invalid(taken);

  BEX_ASSIGN(bool created, create_exclusively(path));
  if (!created) return invalid(taken);
  // Companions left behind by a file deleted outside the program would be read as part of
  // the new database; the new file is ours alone, so they can go.
  for (const char* companion : {"-wal", "-shm"}) {
    std::error_code ec;
    fs::remove(fs::path(path.string() + companion), ec);
  }
  if (auto filled = fill_new_company(path, name, fiscal_year_start_month, modules); !filled) {
    remove_with_companions(path);
    return fail(filled.error());
  }
  return CompanyFile{file_name, name, false};
}

void remove_with_companions(const fs::path& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::error_code ec;
    fs::remove(fs::path(path.string() + suffix), ec);
  }
}

}  // namespace companies
