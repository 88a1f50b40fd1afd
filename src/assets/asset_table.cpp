#include "assets/asset_table.hpp"

#include <brotli/decode.h>

#include <cstdint>

#include "assets/generated_table.hpp"
#include "assets/path_hash.hpp"

namespace assets {
namespace {

std::string content_type_of(std::string_view path) {
  struct Kind {
    std::string_view ext;
    std::string_view type;
  };
  static constexpr Kind kinds[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".txt", "text/plain; charset=utf-8"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".webp", "image/webp"},
  };
  for (const auto& k : kinds)
    if (path.ends_with(k.ext)) return std::string(k.type);
  return "application/octet-stream";
}

}  // namespace

const Asset* find(std::string_view path) {
  using namespace generated;
  if (count == 0) return nullptr;
  std::uint64_t h = path_hash(path, seed);
  HashPlace place = hash_place(h, bucket_count, slot_count);
  std::uint32_t entry = slot_entry[hash_slot(place, displacement[place.bucket], slot_count)];
  if (entry == 0) return nullptr;
  const Asset& candidate = table[entry - 1];
  return candidate.path == path ? &candidate : nullptr;
}

std::span<const Asset> all() { return {generated::table, generated::count}; }

std::span<const std::string_view> script_hashes() { return {generated::script_hashes, generated::script_hash_count}; }

Result<Served> serve(std::string_view request_path) {
  std::string wanted(request_path);
  const Asset* asset = find(wanted);
  if (!asset) asset = find(wanted + ".html");
  if (!asset) asset = find(wanted + "/index.html");
  if (!asset) asset = find("/index.html");
  if (!asset) return fail(Error::shell("The pages are missing from this build."));

  std::size_t index = static_cast<std::size_t>(asset - generated::table);
  std::string body(generated::sizes[index], '\0');
  std::size_t decoded = body.size();
  auto result =
      BrotliDecoderDecompress(asset->compressed.size(), reinterpret_cast<const std::uint8_t*>(asset->compressed.data()),
                              &decoded, reinterpret_cast<std::uint8_t*>(body.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != body.size())
    return fail(Error::shell("The page file " + std::string(asset->path) + " could not be decompressed."));
  return Served{std::string(asset->path), content_type_of(asset->path), std::move(body)};
}

}  // namespace assets
