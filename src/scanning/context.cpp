#include "scanning/context.hpp"

#include <algorithm>

#include "db/rows.hpp"
#include "json.hpp"
#include "json/write.hpp"
#include "modules/modules.hpp"

namespace scanning::extract {
namespace {

template <class T, class F>
Json array_of(const std::vector<T>& rows, F&& write) {
  Json out = Json::array();
  out.get_ref<Json::array_t&>().reserve(rows.size());
  for (const auto& row : rows) out.push_back(write(row));
  return out;
}

}  // namespace

Result<std::string> context_text(const Context& c) {
  Json company = json_write::Record(2).add("name", c.company_name).add("province", c.province);
  Json vendors = array_of(c.vendors, [](const ContextVendor& v) -> Json {
    return json_write::Record(4)
        .add("id", v.id)
        .add("name", v.name)
        .add("tax_number", v.tax_number)
        .add("city", v.city);
  });
  Json items = array_of(c.items, [](const ContextItem& i) -> Json {
    return json_write::Record(3).add("id", i.id).add("sku", i.sku).add("name", i.name);
  });
  Json accounts = array_of(c.accounts, [](const ContextAccount& a) -> Json {
    return json_write::Record(4).add("id", a.id).add("number", a.number).add("name", a.name).add("type", a.type);
  });
  try {
    std::string out;
    auto section = [&](const char* tag, const Json& body) {
      if (!out.empty()) out += '\n';
      out.append("<").append(tag).append(">\n").append(body.dump()).append("\n</").append(tag).append(">");
    };
    section("company", company);
    section("vendors", vendors);
    section("items", items);
    section("accounts", accounts);
    return out;
  } catch (const Json::exception& e) {
    return fail(Error::json(e.what()));
  }
}

}  // namespace scanning::extract

namespace scanning::review {

namespace rows = db::rows;
using extract::ContextAccount;
using extract::ContextItem;
using extract::ContextVendor;

namespace {

// Items by their latest purchase (any bill, draft or voided), never-bought ones last, ties by
// the highest id. Each item's latest bill date comes from one grouped pass over the bill lines
// rather than one correlated lookup per item; the rows and their order are the same.
constexpr const char* items_sql =
    "SELECT i.id, i.sku, i.name FROM inventory_items i\n"
    "LEFT JOIN (SELECT l.item_id, MAX(b.bill_date) AS last_bought FROM bill_lines l\n"
    "JOIN bills b ON b.id = l.bill_id WHERE l.item_id IS NOT NULL GROUP BY l.item_id) p ON p.item_id = i.id\n"
    "WHERE i.is_active = 1\n"
    "ORDER BY p.last_bought DESC,\n"
    "i.id DESC\n"
    "LIMIT ?1";

}  // namespace

Result<extract::Context> context(db::Connection& conn) {
  extract::Context out;
  BEX_ASSIGN(auto company,
             rows::lookup(conn, "SELECT name, province FROM company_info WHERE id = 1",
                          [](const db::Statement& row) -> Result<std::pair<std::string, std::optional<std::string>>> {
                            BEX_ASSIGN(auto name, rows::text(row, 0));
                            BEX_ASSIGN(auto province, rows::optional_text(row, 1));
                            return std::pair{std::move(name), std::move(province)};
                          }));
  if (company) std::tie(out.company_name, out.province) = std::move(*company);

  BEX_ASSIGN(auto vendors, rows::bound(conn, "SELECT id, name, tax_number, city FROM vendors ORDER BY id"));
  BEX_ASSIGN(out.vendors, rows::read_all<ContextVendor>(vendors, [](const db::Statement& row) -> Result<ContextVendor> {
               ContextVendor v;
               BEX_ASSIGN(v.id, rows::int64(row, 0));
               BEX_ASSIGN(v.name, rows::text(row, 1));
               BEX_ASSIGN(v.tax_number, rows::optional_text(row, 2));
               BEX_ASSIGN(v.city, rows::optional_text(row, 3));
               return v;
             }));

  BEX_ASSIGN(auto enabled, modules::enabled(conn));
  if (std::find(enabled.begin(), enabled.end(), "inventory") != enabled.end()) {
    BEX_ASSIGN(auto items, rows::bound(conn, items_sql, extract::max_context_items));
    BEX_ASSIGN(out.items, rows::read_all<ContextItem>(items, [](const db::Statement& row) -> Result<ContextItem> {
                 ContextItem i;
                 BEX_ASSIGN(i.id, rows::int64(row, 0));
                 BEX_ASSIGN(i.sku, rows::optional_text(row, 1));
                 BEX_ASSIGN(i.name, rows::text(row, 2));
                 return i;
               }));
  }

  BEX_ASSIGN(auto accounts, rows::bound(conn,
                                        "SELECT id, number, name, type FROM accounts\n"
                                        "WHERE is_active = 1 AND type IN ('asset', 'cost_of_sales', 'expense') AND "
                                        "number <> ?1\n"
                                        "ORDER BY number",
                                        "2000"));
  BEX_ASSIGN(out.accounts,
             rows::read_all<ContextAccount>(accounts, [](const db::Statement& row) -> Result<ContextAccount> {
               ContextAccount a;
               BEX_ASSIGN(a.id, rows::int64(row, 0));
               BEX_ASSIGN(a.number, rows::text(row, 1));
               BEX_ASSIGN(a.name, rows::text(row, 2));
               BEX_ASSIGN(a.type, rows::text(row, 3));
               return a;
             }));
  return out;
}

}  // namespace scanning::review
