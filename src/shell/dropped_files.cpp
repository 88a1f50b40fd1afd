#include "shell/dropped_files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "shell/base64.hpp"

namespace shell {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
  return s;
}

}  // namespace

std::vector<std::filesystem::path> paths_from_uri_list(std::string_view uri_list) {
  std::vector<std::filesystem::path> paths;
  std::istringstream lines{std::string(uri_list)};
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (lower(line.substr(0, 7)) != "file://") continue;
    std::string_view rest = std::string_view(line).substr(7);
    auto slash = rest.find('/');
    if (slash == std::string_view::npos) continue;
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && lower(std::string(host)) != "localhost") continue;  // another machine's file
    std::string_view path = rest.substr(slash);
    path = path.substr(0, path.find_first_of("?#"));
    if (auto decoded = percent_decode(path); decoded && decoded->find('\0') == std::string::npos)
      paths.emplace_back(*decoded);
  }
  return paths;
}

std::string_view dropped_file_type(const std::filesystem::path& path) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {".pdf", "application/pdf"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".heic", "image/heic"},
      {".tif", "image/tiff"},
      {".tiff", "image/tiff"},
      {".csv", "text/csv"},
      {".txt", "text/plain"},
      {".json", "application/json"},
      {".xml", "application/xml"},
      {".zip", "application/zip"},
      {".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
  };
  std::string extension = lower(path.extension().string());
  for (auto [ext, type] : types)
    if (ext == extension) return type;
  return "application/octet-stream";
}

Json dropped_files_payload(const std::vector<std::filesystem::path>& paths, double x, double y,
                           std::uintmax_t max_bytes) {
  Json files = Json::array();
  for (const auto& path : paths) {
    std::string name = path.filename().string();
    Json file = {{"name", name}};
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
      file["error"] = "Couldn't find the dropped file " + name + ".";
    } else if (std::filesystem::is_directory(status)) {
      file["error"] = name + " is a folder. Drop a file instead.";
    } else if (auto size = std::filesystem::file_size(path, ec); ec) {
      file["error"] = "Couldn't read the dropped file " + name + ".";
    } else if (size > max_bytes) {
      file["error"] = name + " is larger than " + std::to_string(max_bytes >> 20) + " MB, too large to use here.";
    } else {
      std::ifstream in(path, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) {
        file["error"] = "Couldn't read the dropped file " + name + ".";
      } else {
        file["type"] = dropped_file_type(path);
        file["size"] = bytes.size();
        file["base64"] = base64_encode(bytes);
      }
    }
    files.push_back(std::move(file));
  }
  return {{"x", x}, {"y", y}, {"files", std::move(files)}};
}

std::string_view drop_receiver_script() {
  return R"JS((() => {
  if (window.__bexlorDrop) return;
  const toFile = (f) => {
    const text = atob(f.base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return new File([bytes], f.name, {type: f.type});
  };
  // The web view's own drop of files comes without them; the shell's follows with them.
  window.addEventListener('drop', (e) => {
    const dt = e.dataTransfer;
    if (e.isTrusted && dt && dt.files.length === 0 && Array.from(dt.types).includes('Files')) {
      e.preventDefault();
      e.stopImmediatePropagation();
    }
  }, true);
  window.__bexlorDrop = (payload) => {
    const dt = new DataTransfer();
    const problems = [];
    for (const f of payload.files) {
      if (f.error) problems.push(f.error);
      else dt.items.add(toFile(f));
    }
    const target = document.elementFromPoint(payload.x, payload.y) || document.body;
    const at = {bubbles: true, cancelable: true, composed: true, clientX: payload.x, clientY: payload.y, dataTransfer: dt};
    target.dispatchEvent(new DragEvent('drop', at));
    if (problems.length) window.dispatchEvent(new CustomEvent('bexlor-drop-problem', {detail: problems}));
  };
})();)JS";
}

std::string drop_script(const Json& payload) {
  return "window.__bexlorDrop && window.__bexlorDrop(" + payload.dump(-1, ' ', false, Json::error_handler_t::replace) +
         ");";
}

}  // namespace shell
