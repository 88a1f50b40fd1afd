// Commands of invoice scanning: reading an invoice with the chosen AI service, creating the
// bill from the confirmed proposal, and the services' settings and keys. The settings commands
// touch no company and take no lock; a scan lets go of the lock while the service reads.
#include "commands/answer.hpp"
#include "commands/bodies.hpp"
#include "modules/modules.hpp"
#include "payables/payables_json.hpp"
#include "scanning/scanning_json.hpp"
#include "settings/settings.hpp"
#include "text/unicode.hpp"

namespace commands {
namespace {

using scanning::Provider;

constexpr std::string_view scanning_module = "invoice_scanning";
constexpr std::string_view company_changed =
    "A different company was opened while the invoice was being read. Scan it again.";

Result<Json> scan_invoice(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto invoice, args.get<payables::attachments::Attachment>("invoice"));
  BEX_ASSIGN(auto today, args.get<std::string>("today"));
  BEX_TRY(invoice.decode());  // only checked: the service gets the base64 text as it came

  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  auto settings = settings::Settings::load(data_dir);
  BEX_ASSIGN(auto provider, scanning::active(settings));
  if (!provider) return invalid("Add an API key under Settings > Invoice Scanning first.");
  BEX_ASSIGN(auto key, scanning::key(settings, *provider));
  if (!key) return invalid("Add an API key under Settings > Invoice Scanning first.");
  std::string model = scanning::model(settings, *provider);

  // First hold: which company, its module switch and its context.
  std::optional<std::string> remembered;
  BEX_ASSIGN(auto context,
             ctx.state.with_slot([&](std::optional<OpenCompany>& slot) -> Result<scanning::extract::Context> {
               if (!slot) return fail(Error::no_company());
               remembered = slot->file;
               BEX_TRY(modules::require(slot->conn, scanning_module));
               return scanning::review::context(slot->conn);
             }));

  // The exchange, holding nothing.
  BEX_ASSIGN(auto client, scanning::extract::client());
  Result<scanning::extract::Response> response = fail(Error::invalid(""));
  {
    BEX_ASSIGN(auto request, scanning::scan_request(*provider, *key, model, invoice, context));
    context = {};
    invoice = {};
    response = scanning::extract::send(std::move(client), request, scanning::display_name(*provider));
  }
  if (!response) return fail(response.error());
  BEX_ASSIGN(auto reading, scanning::read_answer(*provider, *response, model));
  *response = {};

  // Second hold: the same company still open, then the proposal against it.
  return ctx.state.with_slot([&](std::optional<OpenCompany>& slot) -> Result<Json> {
    BEX_TRY(same_company(slot, remembered, company_changed));
    BEX_TRY(modules::require(slot->conn, scanning_module));
    return to_answer(scanning::review::propose(slot->conn, reading.extraction, std::move(reading.usage), today));
  });
}

Result<Json> create_bill_from_scan(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto scan, args.get<scanning::review::ScanAccept>("scan"));
  return answer(ctx, [&](db::Connection& conn) { return scanning::review::accept(conn, scan); });
}

// The settings as one change leaves them, saved under the settings file's one lock.
Result<Json> change_settings(Context& ctx, const std::function<Status(settings::Settings&)>& change) {
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  Json reply;
  BEX_TRY(settings::update(data_dir, [&](settings::Settings& s) -> Status {
    BEX_TRY(change(s));
    BEX_ASSIGN(auto state, scanning::scan_settings(s));
    reply = scanning::to_json(state);
    return {};
  }));
  return reply;
}

Result<Json> scanning_settings(Context& ctx, const Args&) {
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  return to_answer(scanning::scan_settings(settings::Settings::load(data_dir)));
}

Result<Json> set_scanning_provider(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto provider, args.get<Provider>("provider"));
  return change_settings(ctx, [&](settings::Settings& s) -> Status {
    BEX_ASSIGN(auto key, scanning::key(s, provider));
    if (!key) return invalid("Add a " + std::string(scanning::display_name(provider)) + " API key first.");
    s.set("scan_provider", std::string(scanning::id(provider)));
    return {};
  });
}

Result<Json> set_scanning_key(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto provider, args.get<Provider>("provider"));
  BEX_ASSIGN(auto pasted, args.get<std::string>("key"));
  BEX_ASSIGN(auto key, scanning::clean_key(provider, pasted));
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  // The check waits on the service holding nothing; the settings are read again afterwards.
  BEX_TRY(scanning::check_key(provider, key, scanning::model(settings::Settings::load(data_dir), provider)));
  return change_settings(ctx, [&](settings::Settings& s) { return scanning::set_key(s, provider, key); });
}

Result<Json> set_scanning_model(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto provider, args.get<Provider>("provider"));
  BEX_ASSIGN(auto given, args.get<std::optional<std::string>>("model"));
  BEX_ASSIGN(auto data_dir, ctx.paths.data_dir());
  std::optional<std::string> model;
  if (given) {
    std::string trimmed = text::trim_white_space(*given);
    if (text::contains_white_space(trimmed) || trimmed.find_first_of("/?") != std::string::npos)
      return invalid("Enter the model's name exactly, without spaces.");
    if (!trimmed.empty()) model = std::move(trimmed);
  }
  BEX_ASSIGN(auto key, scanning::key(settings::Settings::load(data_dir), provider));
  if (key) BEX_TRY(scanning::check_key(provider, *key, model.value_or(std::string(scanning::default_model(provider)))));
  return change_settings(ctx, [&](settings::Settings& s) { return scanning::set_model(s, provider, model); });
}

Result<Json> clear_scanning_key(Context& ctx, const Args& args) {
  BEX_ASSIGN(auto provider, args.get<Provider>("provider"));
  return change_settings(ctx, [&](settings::Settings& s) { return scanning::set_key(s, provider, std::nullopt); });
}

const Command listed[] = {
    {"clear_scanning_key", clear_scanning_key},
    {"create_bill_from_scan", create_bill_from_scan, ModuleNeed::scanning},
    {"scan_invoice", scan_invoice},
    {"scanning_settings", scanning_settings},
    {"set_scanning_key", set_scanning_key},
    {"set_scanning_model", set_scanning_model},
    {"set_scanning_provider", set_scanning_provider},
};

}  // namespace

std::span<const Command> scanning_commands() { return listed; }

}  // namespace commands
