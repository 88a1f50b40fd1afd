#include "payables/attachments.hpp"

#include <array>

#include "text/unicode.hpp"
#include "db/rows.hpp"

namespace payables::attachments {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view media_types[] = {"application/pdf", "image/jpeg", "image/png", "image/webp", "image/gif"};

constexpr std::array<int, 256> decoding_table() {
  std::array<int, 256> table{};
  for (auto& v : table) v = -1;
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return table;
}
constexpr auto sextet = decoding_table();

int value_of(char c) { return sextet[static_cast<unsigned char>(c)]; }

}  // namespace

std::string encode_base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  auto byte = [&](std::size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    unsigned n = byte(i) << 16;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += "==";
  } else if (rest == 2) {
    unsigned n = byte(i) << 16 | byte(i + 1) << 8;
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += '=';
  }
  return out;
}

std::optional<std::size_t> decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return 0;
  std::size_t padding = text.back() == '=' ? (text[text.size() - 2] == '=' ? 2 : 1) : 0;
  std::size_t data_chars = text.size() - padding;
  for (std::size_t i = 0; i < data_chars; ++i)
    if (value_of(text[i]) < 0) return std::nullopt;
  // The bits past the last whole byte must be zero, so every byte string has one spelling.
  int last = value_of(text[data_chars - 1]);
  if (padding == 1 && (last & 0x3) != 0) return std::nullopt;
  if (padding == 2 && (last & 0xF) != 0) return std::nullopt;
  return text.size() / 4 * 3 - padding;
}

std::optional<std::string> decode_base64(std::string_view text) {
  auto size = decoded_size(text);
  if (!size) return std::nullopt;
  std::string out;
  out.reserve(*size);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    buffer = (buffer << 6 | static_cast<unsigned>(value_of(c))) & 0xFFFFFF;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(buffer >> bits & 0xFF);
    }
  }
  return out;
}

Result<std::string> Attachment::decode() const {
  bool known = false;
  for (auto type : media_types) known = known || media_type == type;
  if (!known) return invalid("Choose a PDF, or a JPEG, PNG, WebP or GIF image.");
  auto size = decoded_size(data_base64);
  if (!size) return invalid("That file couldn't be read.");
  if (*size == 0) return invalid("That file is empty.");
  // Refused before the bytes are held in memory.
  if (*size > max_bytes)
    return invalid("That file is larger than 20 MB. Scan it at a lower resolution, or split a long PDF.");
  return *decode_base64(data_base64);
}

Status save(db::Connection& conn, std::int64_t bill_id, const Attachment& attachment) {
  BEX_ASSIGN(auto bytes, attachment.decode());
  std::string name = text::trim_white_space(attachment.file_name);
  if (name.empty()) name = "invoice";
  BEX_TRY(conn.execute("DELETE FROM bill_attachments WHERE bill_id = ?1", bill_id));
  BEX_ASSIGN(auto insert, db::rows::bound(conn,
                                          "INSERT INTO bill_attachments (bill_id, file_name, media_type, data) "
                                          "VALUES (?1, ?2, ?3, ?4)",
                                          bill_id, name, attachment.media_type, std::nullopt));
  BEX_TRY(insert.bind_blob(4, bytes.data(), bytes.size()));
  return insert.run();
}

Result<std::optional<Attachment>> get(db::Connection& conn, std::int64_t bill_id) {
  return db::rows::lookup(
      conn, "SELECT file_name, media_type, data FROM bill_attachments WHERE bill_id = ?1 ORDER BY id DESC LIMIT 1",
      [](const db::Statement& row) -> Result<Attachment> {
        Attachment a;
        BEX_ASSIGN(a.file_name, db::rows::text(row, 0));
        BEX_ASSIGN(a.media_type, db::rows::text(row, 1));
        BEX_ASSIGN(auto bytes, db::rows::bytes(row, 2));
        a.data_base64 = encode_base64(bytes);
        return a;
      },
      bill_id);
}

}  // namespace payables::attachments
