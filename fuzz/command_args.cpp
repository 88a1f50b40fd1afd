// A command's arguments text, as any caller may send it: reading it and every kind of value
// out of it answers a value or a failure text, never anything else.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/args.hpp"
#include "ledger/ledger_json.hpp"

namespace {

template <class T>
void read(const commands::Args& args, std::string_view key) {
  auto value = args.get<T>(key);
  if (!value && value.error().message().empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto args = commands::Args::parse("fuzz_command", text);
  if (!args) {
    if (args.error().message().empty()) std::abort();
    (void)args.error().to_json();
    return 0;
  }
  for (std::string_view key : {"id", "name", "entry", "ids", "account"}) {
    read<std::string>(*args, key);
    read<std::int64_t>(*args, key);
    read<std::int32_t>(*args, key);
    read<std::uint32_t>(*args, key);
    read<std::uint16_t>(*args, key);
    read<std::uint8_t>(*args, key);
    read<bool>(*args, key);
    read<double>(*args, key);
    read<Json>(*args, key);
    read<std::optional<std::vector<std::int64_t>>>(*args, key);
    read<std::vector<std::string>>(*args, key);
    read<ledger::NewJournalEntry>(*args, key);
    read<std::optional<std::vector<ledger::NewJournalEntry>>>(*args, key);
    read<ledger::NewAccount>(*args, key);
  }
  return 0;
}
