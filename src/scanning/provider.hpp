#pragma once
// The three AI services that read invoices, their keys and models in the application settings,
// the form check and live check of a key, and one scan's request and answer per service.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json.hpp"
#include "payables/attachments.hpp"
#include "scanning/adapter.hpp"
#include "scanning/context.hpp"
#include "scanning/extract.hpp"
#include "settings/settings.hpp"

namespace scanning {

enum class Provider { anthropic, openai, gemini };

inline constexpr Provider all_providers[] = {Provider::anthropic, Provider::openai, Provider::gemini};

std::string_view id(Provider provider);            // "anthropic"
std::string_view display_name(Provider provider);  // "Claude"
std::string_view default_model(Provider provider);
// The service's real API host; tests and the test host send it elsewhere with base_address.
std::string_view real_host(Provider provider);
std::optional<Provider> provider_from_id(std::string_view id);

// A pasted key trimmed and checked for the service's form, or "That doesn't look like a {}
// API key. {}". A key of another service's form is refused, so it never reaches this host.
Result<std::string> clean_key(Provider provider, std::string_view pasted);
// One GET of the model at the service with the key; blocks the calling thread.
Status check_key(Provider provider, std::string_view key, std::string_view model);

// A text as one path segment: every byte but the unreserved ones percent-encoded, so that no
// model name can change the path or add a query or a fragment.
std::string path_segment(std::string_view text);

// The scan's request to the service, with its key header and JSON body.
Result<extract::Request> scan_request(Provider provider, std::string_view key, std::string_view model,
                                      const payables::attachments::Attachment& invoice,
                                      const extract::Context& context);
// The answer of a scan: read when its status is 200, else the service's message for it.
Result<Reading> read_answer(Provider provider, const extract::Response& response, std::string_view model);

// The service's key from the credential store, or from a plain entry an earlier version left.
Result<std::optional<std::string>> key(const settings::Settings& settings, Provider provider);
Status set_key(settings::Settings& settings, Provider provider, std::optional<std::string> key);
// The stored model override, else the service's default.
std::string model(const settings::Settings& settings, Provider provider);
// Trimmed; none, empty or the default removes the override.
Status set_model(settings::Settings& settings, Provider provider, std::optional<std::string> model);
// The chosen service while it has a key, else the first with a key, else none.
Result<std::optional<Provider>> active(const settings::Settings& settings);

struct ProviderStatus {
  Provider id;
  bool configured = false;
  std::optional<std::string> hint;   // "…" and the key's last four characters
  std::optional<std::string> model;  // the stored override only
};

struct ScanSettings {
  std::optional<Provider> provider;
  std::vector<ProviderStatus> providers;
};

Result<ScanSettings> scan_settings(const settings::Settings& settings);
// "…" and the last four characters of a key (the whole key when shorter).
std::string key_hint(std::string_view key);

}  // namespace scanning
