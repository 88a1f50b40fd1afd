#include "support/fake_update_server.hpp"

#include <chrono>
#include <fstream>
#include <memory>
#include <vector>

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
    if (endless_) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        static const std::string trickle(512, 'x');
        return !stopping_ && sink.write(trickle.data(), trickle.size());
      });
      return;
    }
    if (!package_file_.empty()) {
      auto file = std::make_shared<std::ifstream>(package_file_, std::ios::binary);
      res.set_content_provider(std::filesystem::file_size(package_file_), "application/octet-stream",
                               [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 std::vector<char> piece(std::min<size_t>(length, 64 * 1024));
                                 file->seekg(static_cast<std::streamoff>(offset));
                                 file->read(piece.data(), static_cast<std::streamsize>(piece.size()));
                                 return file->gcount() > 0 &&
                                        sink.write(piece.data(), static_cast<size_t>(file->gcount()));
                               });
      return;
    }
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
  stopping_ = true;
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
  package_file_.clear();
  endless_ = false;
}

void FakeUpdateServer::set_package_file(std::filesystem::path file) {
  std::lock_guard lock(mutex_);
  package_file_ = std::move(file);
  endless_ = false;
}

void FakeUpdateServer::set_endless_package() {
  std::lock_guard lock(mutex_);
  endless_ = true;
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
