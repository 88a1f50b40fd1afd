#pragma once
// An update endpoint on 127.0.0.1 for tests: serves a manifest and a package.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class FakeUpdateServer {
public:
  FakeUpdateServer();
  ~FakeUpdateServer();

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string manifest_url() const { return base() + "/latest.json"; }
  std::string package_url() const { return base() + "/bexlor-accounting"; }

  void set_manifest(std::string body, int status = 200);
  // chunked: sent without a length, in pieces.
  void set_package(std::string bytes, bool chunked = false);
  // Serves a file from disk piece by piece, with its length: a large package the server
  // itself doesn't hold in memory.
  void set_package_file(std::filesystem::path file);
  // A package that never ends: a little every few milliseconds, never fast enough to stall.
  void set_endless_package();
  int package_requests() const;
  int manifest_requests() const;

private:
  mutable std::mutex mutex_;
  std::string manifest_;
  int manifest_status_ = 404;
  std::string package_;
  bool chunked_ = false;
  std::filesystem::path package_file_;
  bool endless_ = false;
  std::atomic<bool> stopping_{false};
  int package_requests_ = 0;
  int manifest_requests_ = 0;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace testing_support
