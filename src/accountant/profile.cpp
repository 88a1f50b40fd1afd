#include "accountant/profile.hpp"

#include "settings/settings.hpp"
#include "text/unicode.hpp"

namespace accountant {

namespace {
constexpr const char* name_key = "accountant_name";
constexpr const char* firm_key = "accountant_firm";
}  // namespace

std::string Sender::label() const {
  if (firm && !text::trim_white_space(*firm).empty()) return name + " (" + *firm + ")";
  return name;
}

Json to_json(const Sender& sender) {
  Json out = Json::object();
  out["name"] = sender.name;
  out["firm"] = sender.firm ? Json(*sender.firm) : Json(nullptr);
  return out;
}

json_read::Read<void> read_record(const Json& value, Sender& out) {
  return json_read::Fields(value, "struct Sender", json_read::Fields::Layout::map_or_sequence)
      .get("name", out.name)
      .get("firm", out.firm)
      .done();
}

Sender load_profile(const std::filesystem::path& data_dir) {
  auto stored = settings::Settings::load(data_dir);
  Sender sender;
  sender.name = stored.get(name_key).value_or("");
  auto firm = stored.get(firm_key);
  if (firm && !firm->empty()) sender.firm = std::move(*firm);
  return sender;
}

Status save_profile(const std::filesystem::path& data_dir, const Sender& profile) {
  std::string name = text::trim_white_space(profile.name);
  if (name.empty()) return invalid("Enter your name, so your clients know who changes are from.");
  std::string firm = text::trim_white_space(profile.firm.value_or(""));
  return settings::update(data_dir, [&](settings::Settings& s) -> Status {
    s.set(name_key, name);
    s.set(firm_key, firm.empty() ? std::nullopt : std::optional<std::string>(firm));
    return {};
  });
}

}  // namespace accountant
