/*
 * Turns a ChangesFile into JSON text and back. Writing runs from changes_text through the nested
 * to_json functions; reading runs from read_changes through read_bytes to parse_changes, which
 * checks encoding, syntax, format and version before the read_record functions fill the structs.
 * Each type's to_json and read_record must keep the same keys, and for the inner records the same
 * order too.
 */
#include "accountant/changes/changes_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <system_error>

#include "json/write.hpp"
#include "text/unicode.hpp"

namespace accountant {

namespace {

using Layout = json_read::Fields::Layout;

// Shared by bad syntax, a wrong format and a wrong shape, so the user isn't told which check
// failed.
const char* const not_changes = "That file isn't changes from an accountant. Ask your accountant to send it again.";
const char* const newer_version =
    "Your accountant used a newer version of Bexlor Accounting. Update the program, then bring the changes in.";

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// Gathers the whole file in pieces of up to 64 KiB. With full reads, 150,000 bytes arrive as
// 65,536, 65,536 and 18,928, and then a read of 0 ends the loop.
Result<std::string> read_bytes(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(Error::io(std::system_category().message(errno)));
  std::string bytes;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    // A signal interrupted the call before any data came, so the same read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      int code = errno;
      ::close(fd);
      return fail(Error::io(std::system_category().message(code)));
    }
    // Only 0 means the end of the file; a read shorter than the chunk just goes round again.
    if (n == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The parser keeps an integer beyond 64 bits only as a rounded floating-point number, which
// would read as a fraction. As the largest unsigned value it stays an integer that every
// field finds out of range, while a version that large is still known to be newer.
class Parser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
  // The false turns off exceptions for syntax errors, which are then flagged and seen through
  // is_errored.
  explicit Parser(Json& root) : json_sax_dom_parser(root, false) {}
  bool number_float(double value, const std::string& lexeme) {
    // Only plain digits are replaced: 18446744073709551616 becomes 18446744073709551615, while
    // 2.0, 1e5 and a large negative number contain other characters and stay floating point.
    if (!lexeme.empty() && lexeme.find_first_not_of("0123456789") == std::string::npos)
      return number_unsigned(std::numeric_limits<std::uint64_t>::max());
    return json_sax_dom_parser::number_float(value, lexeme);
  }
};

// One JSON value with nothing but JSON white space around it; none when the text is not that.
std::optional<Json> parse_document(std::string_view text) {
  Json root;
  Parser parser(root);
  bool parsed = false;
  try {
    // The final true makes the parser insist on the end of the text, so anything but white space
    // after the value is an error.
    parsed = Json::sax_parse(text.begin(), text.end(), &parser, nlohmann::json::input_format_t::json, true);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  if (!parsed || parser.is_errored()) return std::nullopt;
  return root;
}

}  // namespace

Json to_json(const ChangeAccount& a) {
  return json_write::Record(4)
      .add("number", a.number)
      .add("name", a.name)
      .add("type", a.type)
      .add("gifiCode", a.gifi_code);
}

Json to_json(const ChangeLine& l) {
  return json_write::Record(5)
      .add("accountNumber", l.account_number)
      .add("accountName", l.account_name)
      .add("description", l.description)
      .add("debitCents", l.debit_cents)
      .add("creditCents", l.credit_cents);
}

Json to_json(const ChangeEntry& e) {
  return json_write::Record(4)
      .add("uid", e.uid)
      .add("date", e.date)
      .add("memo", e.memo)
      .add("lines", json_write::list(e.lines));
}

Json to_json(const ChangesFile& f) {
  return json_write::Record(9)
      .add("format", f.format)
      .add("version", f.version)
      .add("booksId", f.books_id)
      .add("copyId", f.copy_id)
      .add("company", f.company)
      .add("from", to_json(f.from))
      .add("madeAt", f.made_at)
      .add("accounts", json_write::list(f.accounts))
      .add("entries", json_write::list(f.entries));
}

// Takes an object by key or an array by position, such as number, name, type, gifiCode. Reordering
// the get calls would therefore change how arrays are read.
json_read::Read<void> read_record(const Json& value, ChangeAccount& out) {
  return json_read::Fields(value, "struct ChangeAccount", Layout::map_or_sequence)
      .get("number", out.number)
      .get("name", out.name)
      .get("type", out.type)
      .get("gifiCode", out.gifi_code)
      .done();
}

json_read::Read<void> read_record(const Json& value, ChangeLine& out) {
  return json_read::Fields(value, "struct ChangeLine", Layout::map_or_sequence)
      .get("accountNumber", out.account_number)
      .get("accountName", out.account_name)
      .get("description", out.description)
      .get("debitCents", out.debit_cents)
      .get("creditCents", out.credit_cents)
      .done();
}

json_read::Read<void> read_record(const Json& value, ChangeEntry& out) {
  return json_read::Fields(value, "struct ChangeEntry", Layout::map_or_sequence)
      .get("uid", out.uid)
      .get("date", out.date)
      .get("memo", out.memo)
      .get("lines", out.lines)
      .done();
}

// Without the layout argument of the inner records; parse_changes has already refused a document
// that isn't an object.
json_read::Read<void> read_record(const Json& value, ChangesFile& out) {
  return json_read::Fields(value, "struct ChangesFile")
      .get("format", out.format)
      .get("version", out.version)
      .get("booksId", out.books_id)
      .get("copyId", out.copy_id)
      .get("company", out.company)
      .get("from", out.from)
      .get("madeAt", out.made_at)
      .get("accounts", out.accounts)
      .get("entries", out.entries)
      .done();
}

Result<std::string> changes_text(const ChangesFile& file) {
  try {
    // With its default settings dump throws on a string that isn't valid UTF-8, and the catch
    // turns that into an ordinary failure.
    return to_json(file).dump(2);
  } catch (const Json::exception& e) {
    return fail(Error::json(e.what()));
  }
}

// The checks run from the outside in, and each relies on the ones before it.
Result<ChangesFile> parse_changes(std::string_view bytes, std::string_view path) {
  if (!text::is_valid_utf8(bytes))
    return invalid("Couldn't read " + std::string(path) + ": the file isn't valid UTF-8 text");
  // The parser would pass over a byte-order mark; a changes file never has one.
  if (bytes.starts_with(byte_order_mark)) return invalid(not_changes);
  auto document = parse_document(bytes);
  if (!document || !document->is_object()) return invalid(not_changes);
  auto format = document->find("format");
  // The tests short-circuit in this order, so the string is fetched only from a field that exists
  // and holds one.
  if (format == document->end() || !format->is_string() || format->get_ref<const std::string&>() != changes_format)
    return invalid(not_changes);
  // Judged before the shape, so a newer file is known as one whatever else it holds.
  auto version = document->find("version");
  // The 2 is one above changes_version and has to rise with it. A missing, negative or text
  // version passes by here and is left to the field reading below.
  if (version != document->end() && version->is_number_unsigned() && version->get<std::uint64_t>() >= 2)
    return invalid(newer_version);
  auto file = json_read::read<ChangesFile>(*document);
  if (!file) return invalid(not_changes);
  return std::move(*file);
}

Result<ChangesFile> read_changes(const std::filesystem::path& path) {
  auto bytes = read_bytes(path);
  // Rewrapped as a message for the user, with the path in front of the system's reason.
  if (!bytes) return invalid("Couldn't read " + path.string() + ": " + bytes.error().message());
  return parse_changes(*bytes, path.string());
}

}  // namespace accountant
