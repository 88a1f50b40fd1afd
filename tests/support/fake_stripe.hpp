#pragma once
// A fake Stripe on 127.0.0.1 (a free port) answering the six routes the program uses as Stripe
// documents them. It records every call as it arrived and can be scripted per route (status,
// body, delay, dropped connection, held until released) and per link (checkout sessions) and
// payment intent.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "json.hpp"

namespace httplib {
class Server;
}

namespace testing_support {

enum class StripeRoute { list_links, create_price, create_link, update_link, list_sessions, get_intent };

struct StripeCall {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::string authorization;
  std::string version;
  std::string content_type;
  std::string body;
};

// An answer in place of the route's usual one.
struct StripeAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::chrono::milliseconds delay{0};
  bool drop = false;  // the connection is closed with no answer at all

  static StripeAnswer json(int status, const Json& body) { return {status, body.dump()}; }
  // Stripe's error object with the message.
  static StripeAnswer error(int status, const std::string& message);
  static StripeAnswer raw(int status, std::string body, std::string content_type) {
    return {status, std::move(body), std::move(content_type)};
  }
  static StripeAnswer dropped() { return {200, "", "application/json", {}, true}; }
  static StripeAnswer slow(std::chrono::milliseconds delay) { return {200, "", "application/json", delay}; }
};

// A complete checkout session of a payment link, as the listing shows it.
Json checkout_session(const std::string& id, std::int64_t created, std::int64_t amount, const Json& payment_intent,
                      const std::string& payment_status = "paid", const std::string& currency = "cad");
// A payment intent whose latest charge's balance transaction carries the fee.
Json payment_intent(const std::string& id, std::int64_t fee, const std::string& currency = "cad");

class FakeStripe {
public:
  FakeStripe();
  ~FakeStripe();
  FakeStripe(const FakeStripe&) = delete;
  FakeStripe& operator=(const FakeStripe&) = delete;

  // "http://127.0.0.1:PORT": what the program puts "/v1" and its paths after.
  std::string base() const;

  // From now on the route answers this (with the answer's delay) instead; none: as usual again.
  void answer(StripeRoute route, std::optional<StripeAnswer> answer);
  // The sessions the listing of one link holds (its "data"), or an answer in its place.
  void sessions(const std::string& link_id, Json data);
  void sessions_answer(const std::string& link_id, StripeAnswer answer);
  void intent(const std::string& id, Json intent);

  // Calls to the route wait, once they are recorded, until release().
  void hold(StripeRoute route);
  void release();
  // Waits until this many calls are held; false after the time-out.
  bool wait_for_held(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20));

  std::vector<StripeCall> calls() const;
  // The calls of one method and path (without the query).
  std::vector<StripeCall> calls_to(const std::string& method, const std::string& path) const;
  void forget_calls();

private:
  struct Reply;
  Reply serve(std::optional<StripeRoute> route, const std::string& method, const std::string& target,
              const std::string& body, const std::string& authorization, const std::string& version,
              const std::string& content_type, const std::string& link_or_intent);
  Reply usual(StripeRoute route, const std::string& body, const std::string& id);
  void drop_connection(int remote_port) const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::uint64_t release_count_ = 0;
  std::size_t held_ = 0;
  std::map<StripeRoute, StripeAnswer> answers_;
  std::map<StripeRoute, bool> holding_;
  std::map<std::string, Json> sessions_;
  std::map<std::string, StripeAnswer> session_answers_;
  std::map<std::string, Json> intents_;
  std::vector<StripeCall> calls_;
  int next_id_ = 1;

  httplib::Server* server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
