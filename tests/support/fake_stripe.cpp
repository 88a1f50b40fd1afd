#include "support/fake_stripe.hpp"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>

namespace testing_support {

struct FakeStripe::Reply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  bool drop = false;
};

namespace {

Json list_of(Json data, const std::string& url) {
  return {{"object", "list"}, {"data", std::move(data)}, {"has_more", false}, {"url", url}};
}

std::string param(const std::string& body, const std::string& name) {
  httplib::Params params;
  httplib::detail::parse_query_text(body, params);
  auto it = params.find(name);
  return it == params.end() ? "" : it->second;
}

// Which of the six routes a call is for; an id in the path goes to id.
std::optional<StripeRoute> route_of(const std::string& method, const std::string& path, std::string& id) {
  const std::string links = "/v1/payment_links/", intents = "/v1/payment_intents/";
  if (method == "GET" && path == "/v1/payment_links") return StripeRoute::list_links;
  if (method == "POST" && path == "/v1/prices") return StripeRoute::create_price;
  if (method == "POST" && path == "/v1/payment_links") return StripeRoute::create_link;
  if (method == "GET" && path == "/v1/checkout/sessions") return StripeRoute::list_sessions;
  if (method == "POST" && path.starts_with(links) && path.size() > links.size()) {
    id = path.substr(links.size());
    return StripeRoute::update_link;
  }
  if (method == "GET" && path.starts_with(intents) && path.size() > intents.size()) {
    id = path.substr(intents.size());
    return StripeRoute::get_intent;
  }
  return std::nullopt;
}

int port_of(const sockaddr_storage& address) {
  if (address.ss_family != AF_INET) return -1;
  return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

}  // namespace

StripeAnswer StripeAnswer::error(int status, const std::string& message) {
  return json(status, {{"error", {{"type", "invalid_request_error"}, {"message", message}}}});
}

Json checkout_session(const std::string& id, std::int64_t created, std::int64_t amount, const Json& payment_intent,
                      const std::string& payment_status, const std::string& currency) {
  return {{"id", id},
          {"object", "checkout.session"},
          {"amount_total", amount},
          {"created", created},
          {"currency", currency},
          {"mode", "payment"},
          {"payment_intent", payment_intent},
          {"payment_status", payment_status},
          {"status", "complete"}};
}

Json payment_intent(const std::string& id, std::int64_t fee, const std::string& currency) {
  return {{"id", id},
          {"object", "payment_intent"},
          {"status", "succeeded"},
          {"latest_charge",
           {{"id", "ch_" + id},
            {"object", "charge"},
            {"balance_transaction",
             {{"id", "txn_" + id}, {"object", "balance_transaction"}, {"currency", currency}, {"fee", fee}}}}}};
}

FakeStripe::FakeStripe() : server_(new httplib::Server) {
  // Enough threads for every call a test holds at once, and then some.
  server_->new_task_queue = [] { return new httplib::ThreadPool(64); };
  // One handler for every path, so a call to a path the program should never ask for is
  // recorded too (and answered as Stripe answers an unknown address).
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    std::string id;
    auto route = route_of(req.method, req.path, id);
    if (route == StripeRoute::list_sessions) id = req.get_param_value("payment_link");
    auto reply = serve(route, req.method, req.target, req.body, req.get_header_value("Authorization"),
                       req.get_header_value("Stripe-Version"), req.get_header_value("Content-Type"), id);
    if (reply.drop) drop_connection(req.remote_port);
    res.status = reply.status;
    res.set_content(reply.body, reply.content_type.c_str());
  };
  server_->Get(".*", handle);
  server_->Post(".*", handle);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the loop has started would be lost, so the loop is seen running first.
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeStripe::~FakeStripe() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  thread_.join();
  delete server_;
}

std::string FakeStripe::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeStripe::answer(StripeRoute route, std::optional<StripeAnswer> answer) {
  std::lock_guard lock(mutex_);
  if (answer) {
    answers_.insert_or_assign(route, std::move(*answer));
  } else {
    answers_.erase(route);
  }
}

void FakeStripe::sessions(const std::string& link_id, Json data) {
  std::lock_guard lock(mutex_);
  session_answers_.erase(link_id);
  sessions_.insert_or_assign(link_id, std::move(data));
}

void FakeStripe::sessions_answer(const std::string& link_id, StripeAnswer answer) {
  std::lock_guard lock(mutex_);
  session_answers_.insert_or_assign(link_id, std::move(answer));
}

void FakeStripe::intent(const std::string& id, Json intent) {
  std::lock_guard lock(mutex_);
  intents_.insert_or_assign(id, std::move(intent));
}

void FakeStripe::hold(StripeRoute route) {
  std::lock_guard lock(mutex_);
  holding_[route] = true;
}

void FakeStripe::release() {
  {
    std::lock_guard lock(mutex_);
    holding_.clear();
    ++release_count_;
  }
  changed_.notify_all();
}

bool FakeStripe::wait_for_held(std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

std::vector<StripeCall> FakeStripe::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<StripeCall> FakeStripe::calls_to(const std::string& method, const std::string& path) const {
  std::vector<StripeCall> out;
  for (auto& call : calls())
    if (call.method == method && call.target.substr(0, call.target.find('?')) == path) out.push_back(call);
  return out;
}

void FakeStripe::forget_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

FakeStripe::Reply FakeStripe::serve(std::optional<StripeRoute> route, const std::string& method,
                                    const std::string& target, const std::string& body,
                                    const std::string& authorization, const std::string& version,
                                    const std::string& content_type, const std::string& id) {
  std::unique_lock lock(mutex_);
  calls_.push_back({method, target, authorization, version, content_type, body});
  if (!route) return {404, StripeAnswer::error(404, "Unrecognized request URL (" + method + ": " + target + ").").body};
  if (holding_[*route]) {
    ++held_;
    changed_.notify_all();
    const auto seen = release_count_;
    changed_.wait(lock, [&] { return stopping_ || release_count_ != seen; });
    --held_;
  }
  std::optional<StripeAnswer> scripted;
  if (auto it = answers_.find(*route); it != answers_.end()) scripted = it->second;
  if (route == StripeRoute::list_sessions)
    if (auto it = session_answers_.find(id); it != session_answers_.end()) scripted = it->second;
  if (!scripted) {
    if (!authorization.starts_with("Bearer ") || authorization.size() <= 7)
      return {401, StripeAnswer::error(401, "You did not provide an API key.").body};
    return usual(*route, body, id);
  }
  if (scripted->delay.count() > 0) changed_.wait_for(lock, scripted->delay, [&] { return stopping_; });
  return {scripted->status, scripted->body, scripted->content_type, scripted->drop};
}

// Called with the mutex held.
FakeStripe::Reply FakeStripe::usual(StripeRoute route, const std::string& body, const std::string& id) {
  // Only what the program makes takes an id, so the ids a test sees don't depend on its checks.
  const bool makes = route == StripeRoute::create_price || route == StripeRoute::create_link;
  const std::string n = makes ? std::to_string(next_id_++) : "";
  switch (route) {
    case StripeRoute::list_links: return {200, list_of(Json::array(), "/v1/payment_links").dump()};
    case StripeRoute::create_price: {
      Json price = {{"id", "price_" + n},     {"object", "price"},
                    {"active", true},         {"currency", param(body, "currency")},
                    {"product", "prod_" + n}, {"unit_amount", std::atoll(param(body, "unit_amount").c_str())}};
      return {200, price.dump()};
    }
    case StripeRoute::create_link: {
      Json link = {{"id", "plink_" + n},
                   {"object", "payment_link"},
                   {"active", true},
                   {"url", "https://buy.stripe.com/test_" + n}};
      return {200, link.dump()};
    }
    case StripeRoute::update_link:
      return {200, Json{{"id", id}, {"object", "payment_link"}, {"active", param(body, "active") != "false"}}.dump()};
    case StripeRoute::list_sessions: {
      auto it = sessions_.find(id);
      return {200, list_of(it == sessions_.end() ? Json::array() : it->second, "/v1/checkout/sessions").dump()};
    }
    case StripeRoute::get_intent: {
      if (auto it = intents_.find(id); it != intents_.end()) return {200, it->second.dump()};
      return {404, StripeAnswer::error(404, "No such payment_intent: '" + id + "'").body};
    }
  }
  return {500, "{}"};
}

// The connection the request came on, found by its far end's port, is shut so the program
// gets no answer at all.
void FakeStripe::drop_connection(int remote_port) const {
  DIR* fds = ::opendir("/proc/self/fd");
  if (!fds) return;
  while (dirent* entry = ::readdir(fds)) {
    int fd = std::atoi(entry->d_name);
    if (fd <= 2) continue;
    sockaddr_storage near{}, far{};
    socklen_t near_size = sizeof near, far_size = sizeof far;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&near), &near_size) != 0) continue;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&far), &far_size) != 0) continue;
    if (port_of(near) == port_ && port_of(far) == remote_port) ::shutdown(fd, SHUT_RDWR);
  }
  ::closedir(fds);
}

}  // namespace testing_support
