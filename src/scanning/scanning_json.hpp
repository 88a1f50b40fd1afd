#pragma once
// The scanning records as the command interface reads and writes them.
#include "json.hpp"
#include "json/read.hpp"
#include "scanning/provider.hpp"
#include "scanning/review.hpp"

namespace scanning {
Json to_json(Provider provider);
Json to_json(const ProviderStatus& status);
Json to_json(const ScanSettings& settings);
}  // namespace scanning

namespace scanning::review {
Json to_json(const ProposedLine& line);
Json to_json(const ScanProposal& proposal);
json_read::Read<void> read_record(const Json& value, AcceptLine& out);
json_read::Read<void> read_record(const Json& value, ScanAccept& out);
}  // namespace scanning::review

// A service by its id, or the one-entry object {"anthropic": null}.
template <>
struct json_read::Reader<scanning::Provider> {
  static json_read::Read<scanning::Provider> read(const Json& value);
};
