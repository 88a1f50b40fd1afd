#pragma once
// The three AI document-reading services faked on 127.0.0.1, one server each, which the test
// host puts in place of the real hosts from start-up:
//   POST /__fake_ai {"service": "anthropic"|"openai"|"gemini", "status": N, "body": JSON or text,
//                    "delayMs": N, "headers": {...}}   queues one answer for that service
//   GET  /__fake_ai/requests   every request the fakes received, in order:
//                              [{"service", "method", "path", "headers", "body"}], body as received
//   POST /__services {"anthropic": "http://127.0.0.1:PORT" or null, ..., "timeLimitMs": N or null}
//        sends a service to another loopback server (null: back to its fake) and shortens the
//        time limit of the requests (null: back to 300 seconds)
// With nothing queued a fake answers a GET 200 {} and a POST 503.
// The switches --anthropic-base, --openai-base and --gemini-base URL send a service to another
// loopback server from start-up, as /__services does.
#include <httplib.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json.hpp"

namespace testhost {

class FakeAi {
public:
  FakeAi();
  ~FakeAi();
  FakeAi(const FakeAi&) = delete;
  FakeAi& operator=(const FakeAi&) = delete;

  void add_routes(httplib::Server& server);
  // Applies the --{service}-base switches; the reason when one names anything but a loopback address.
  std::optional<std::string> apply_switches(int argc, char** argv);
  // Forgets the queued answers and the requests seen.
  void reset();

private:
  struct Answer {
    int status = 200;
    std::string body;
    std::string content_type;
    std::map<std::string, std::string> headers;
    int delay_ms = 0;
  };
  struct Fake {
    std::string service;
    std::string real_host;
    httplib::Server server;
    std::thread thread;
    int port = 0;
  };

  void serve(const std::string& service, const httplib::Request& req, httplib::Response& res);
  Fake* fake(const std::string& service);
  // Sends a service to address, or back to its fake with none.
  void send_to(Fake& fake, const std::optional<std::string>& address);

  std::mutex mutex_;
  std::map<std::string, std::deque<Answer>> queued_;
  Json seen_ = Json::array();
  std::vector<std::unique_ptr<Fake>> fakes_;
};

}  // namespace testhost
