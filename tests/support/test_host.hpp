#pragma once
// The built bexlor-testhost started with a home of its own on a port it picks, driven over
// HTTP as the pages drive it; stopped when the object goes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "json.hpp"

namespace testing_support {

class TestHost {
public:
  explicit TestHost(const std::filesystem::path& home, std::vector<std::string> extra_args = {});
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  const std::string& first_line() const { return first_line_; }
  int port() const { return port_; }

  // POST /__invoke with a raw body: the status and the body text (status 0: no answer).
  std::pair<int, std::string> post(const std::string& body) const;
  // The same to another path of the host (such as /__clock).
  std::pair<int, std::string> post_to(const std::string& path, const std::string& body) const;
  // Ends the host at once with SIGKILL, as a crash would.
  void kill_now();
  // The raw answer text of one call whose arguments are given as text.
  std::string invoke_text(const std::string& cmd, const std::string& args_text) const;
  // {"ok": value} or {"err": message}, parsed.
  Json invoke(const std::string& cmd, const Json& args) const;
  // The command's result; a failure fails the test and answers null.
  Json ok(const std::string& cmd, const Json& args) const;

private:
  int pid_ = -1;
  int port_ = 0;
  std::string first_line_;
};

}  // namespace testing_support
