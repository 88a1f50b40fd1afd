// Commands of inventory: items, stock counts and their book value, and the purchases report.
// Each needs the inventory module.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "inventory/inventory_json.hpp"

namespace commands {
namespace {

Result<Json> save_inventory_item(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto item, args.get<inventory::Item>("item"));
  return answer(ctx, [&](db::Connection& conn) { return inventory::save_item(conn, item); });
}

Result<Json> list_inventory_items(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return inventory::list_items(conn); });
}

Result<Json> save_inventory_count(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto count, args.get<inventory::CountInput>("count"));
  BEX_ASSIGN(auto post, args.get<bool>("post"));
  return answer(ctx, [&](db::Connection& conn) { return inventory::save_count(conn, count, post); });
}

Result<Json> get_inventory_count(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return inventory::get_count(conn, id); });
}

Result<Json> list_inventory_counts(Context& ctx, const Args&) {
  return answer(ctx, [&](db::Connection& conn) { return inventory::list_counts(conn); });
}

// The void and the read-back share one hold of the lock, so the answer is the voided count.
Result<Json> void_inventory_count(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) -> Result<inventory::CountDetail> {
    BEX_TRY(inventory::void_count(conn, id));
    return inventory::get_count(conn, id);
  });
}

Result<Json> delete_inventory_count(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto id, args.get<std::int64_t>("id"));
  return answer(ctx, [&](db::Connection& conn) { return inventory::delete_draft(conn, id); });
}

Result<Json> inventory_book_value(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto date, args.get<std::string>("date"));
  return answer(ctx, [&](db::Connection& conn) { return inventory::book_value(conn, date); });
}

Result<Json> inventory_purchases(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto from, args.get<std::string>("from"));
  BEX_ASSIGN(auto to, args.get<std::string>("to"));
  return answer(ctx, [&](db::Connection& conn) { return inventory::purchases(conn, from, to); });
}

constexpr auto inventory_module = ModuleNeed::inventory;

const Command listed[] = {
    {"delete_inventory_count", delete_inventory_count, inventory_module},
    {"get_inventory_count", get_inventory_count, inventory_module},
    {"inventory_book_value", inventory_book_value, inventory_module},
    {"inventory_purchases", inventory_purchases, inventory_module},
    {"list_inventory_counts", list_inventory_counts, inventory_module},
    {"list_inventory_items", list_inventory_items, inventory_module},
    {"save_inventory_count", save_inventory_count, inventory_module},
    {"save_inventory_item", save_inventory_item, inventory_module},
    {"void_inventory_count", void_inventory_count, inventory_module},
};

}  // namespace

std::span<const Command> inventory_commands() { return listed; }

}  // namespace commands
