#include "fake_ai.hpp"

#include <chrono>
#include <regex>

#include "scanning/extract_testing.hpp"
#include "scanning/provider.hpp"

namespace testhost {
namespace {

std::string loopback(int port) { return "http://127.0.0.1:" + std::to_string(port); }

bool is_loopback(const std::string& address) {
  static const std::regex loopback_address(R"(http://127\.0\.0\.1:[0-9]{1,5})");
  return std::regex_match(address, loopback_address);
}

void refuse(httplib::Response& res, const std::string& why) {
  res.status = 400;
  res.set_content(why, "text/plain");
}

}  // namespace

FakeAi::FakeAi() {
  for (auto provider : scanning::all_providers) {
    auto made = std::make_unique<Fake>();
    made->service = std::string(scanning::id(provider));
    made->real_host = std::string(scanning::real_host(provider));
    auto handler = [this, service = made->service](const httplib::Request& req, httplib::Response& res) {
      serve(service, req, res);
    };
    made->server.Get(".*", handler);
    made->server.Post(".*", handler);
    made->port = made->server.bind_to_any_port("127.0.0.1");
    Fake* raw = made.get();
    made->thread = std::thread([raw] { raw->server.listen_after_bind(); });
    send_to(*made, std::nullopt);
    fakes_.push_back(std::move(made));
  }
}

FakeAi::~FakeAi() {
  for (auto& f : fakes_) {
    f->server.stop();
    if (f->thread.joinable()) f->thread.join();
  }
}

FakeAi::Fake* FakeAi::fake(const std::string& service) {
  for (auto& f : fakes_)
    if (f->service == service) return f.get();
  return nullptr;
}

void FakeAi::serve(const std::string& service, const httplib::Request& req, httplib::Response& res) {
  Answer answer;
  bool queued = false;
  {
    std::lock_guard lock(mutex_);
    Json headers = Json::object();
    for (const auto& [name, value] : req.headers) headers[name] = value;
    seen_.push_back(
        {{"service", service}, {"method", req.method}, {"path", req.target}, {"headers", headers}, {"body", req.body}});
    auto& queue = queued_[service];
    if (!queue.empty()) {
      answer = std::move(queue.front());
      queue.pop_front();
      queued = true;
    }
  }
  if (!queued) {
    res.status = req.method == "GET" ? 200 : 503;
    res.set_content("{}", "application/json");
    return;
  }
  if (answer.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answer.delay_ms));
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  res.set_content(answer.body, answer.content_type);
}

void FakeAi::send_to(Fake& f, const std::optional<std::string>& address) {
  scanning::extract::testing::set_base_address(f.real_host, address.value_or(loopback(f.port)));
}

std::optional<std::string> FakeAi::apply_switches(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    std::string name = argv[i];
    if (!name.starts_with("--") || !name.ends_with("-base")) continue;
    Fake* f = fake(name.substr(2, name.size() - 7));
    if (!f) continue;
    if (!is_loopback(argv[i + 1])) return name + " takes http://127.0.0.1:PORT";
    send_to(*f, std::string(argv[i + 1]));
  }
  return std::nullopt;
}

void FakeAi::reset() {
  std::lock_guard lock(mutex_);
  queued_.clear();
  seen_ = Json::array();
}

void FakeAi::add_routes(httplib::Server& server) {
  server.Post("/__fake_ai", [this](const httplib::Request& req, httplib::Response& res) {
    Json call = Json::parse(req.body, nullptr, false);
    if (!call.is_object() || !call.contains("service") || !call["service"].is_string() ||
        !fake(call["service"].get<std::string>()))
      return refuse(res,
                    "expected {\"service\": \"anthropic\"|\"openai\"|\"gemini\", \"status\", \"body\", \"delayMs\"}");
    Answer answer;
    if (call.contains("status")) answer.status = call["status"].get<int>();
    const Json& body = call.contains("body") ? call["body"] : Json::object();
    if (body.is_string()) {
      answer.body = body.get<std::string>();
      answer.content_type = "text/plain";
    } else {
      answer.body = body.dump();
      answer.content_type = "application/json";
    }
    if (call.contains("delayMs")) answer.delay_ms = call["delayMs"].get<int>();
    if (call.contains("headers") && call["headers"].is_object())
      for (const auto& [name, value] : call["headers"].items())
        if (value.is_string()) answer.headers[name] = value.get<std::string>();
    std::lock_guard lock(mutex_);
    queued_[call["service"].get<std::string>()].push_back(std::move(answer));
    res.set_content("{}", "application/json");
  });
  server.Get("/__fake_ai/requests", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    res.set_content(seen_.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
  });
  server.Post("/__services", [this](const httplib::Request& req, httplib::Response& res) {
    Json call = Json::parse(req.body, nullptr, false);
    if (!call.is_object()) return refuse(res, "expected an object");
    // Everything is checked before anything changes.
    for (const auto& [key, value] : call.items()) {
      if (key == "timeLimitMs") {
        if (!value.is_null() && !value.is_number_unsigned()) return refuse(res, "timeLimitMs: a number or null");
        continue;
      }
      if (!fake(key)) return refuse(res, "unknown service " + key);
      if (!value.is_null() && !(value.is_string() && is_loopback(value.get<std::string>())))
        return refuse(res, key + ": only http://127.0.0.1:PORT or null");
    }
    for (const auto& [key, value] : call.items()) {
      if (key == "timeLimitMs") {
        scanning::extract::testing::set_time_limit(
            value.is_null() ? std::nullopt : std::optional(std::chrono::milliseconds(value.get<std::uint64_t>())));
        continue;
      }
      Fake* f = fake(key);
      scanning::extract::testing::set_base_address(f->real_host,
                                                   value.is_null() ? loopback(f->port) : value.get<std::string>());
    }
    res.set_content("{}", "application/json");
  });
}

}  // namespace testhost
