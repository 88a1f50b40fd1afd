#include "support/fake_update_server.hpp"

#include <chrono>
#include <memory>

namespace testing_support {

FakeUpdateServer::FakeUpdateServer() {
  server_.Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++manifest_requests_;
    res.status = manifest_status_;
    if (!manifest_.empty()) res.set_content(manifest_, "application/json");
  });
  server_.Get("/bexlor-accounting", [this](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    ++package_requests_;
    if (!chunked_) return res.set_content(package_, "application/octet-stream");
    auto bytes = std::make_shared<std::string>(package_);
    res.set_chunked_content_provider("application/octet-stream", [bytes](size_t offset, httplib::DataSink& sink) {
      if (offset >= bytes->size()) {
        sink.done();
        return true;
      }
      size_t n = std::min<size_t>(4096, bytes->size() - offset);
      sink.write(bytes->data() + offset, n);
      return true;
    });
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeUpdateServer::~FakeUpdateServer() {
  server_.stop();
  thread_.join();
}

void FakeUpdateServer::set_manifest(std::string body, int status) {
  std::lock_guard lock(mutex_);
  manifest_ = std::move(body);
  manifest_status_ = status;
}

void FakeUpdateServer::set_package(std::string bytes, bool chunked) {
  std::lock_guard lock(mutex_);
  package_ = std::move(bytes);
  chunked_ = chunked;
}

int FakeUpdateServer::manifest_requests() const {
  std::lock_guard lock(mutex_);
  return manifest_requests_;
}

int FakeUpdateServer::package_requests() const {
  std::lock_guard lock(mutex_);
  return package_requests_;
}

}  // namespace testing_support
