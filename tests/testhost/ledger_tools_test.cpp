// Recurring entries and reconciliation driven through the built test host, as the pages drive them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "json.hpp"
#include "support/temp_dir.hpp"

namespace {

// The built bexlor-testhost with a home of its own, on a port it picks; stopped when the object goes.
class Host {
public:
  explicit Host(const std::filesystem::path& home) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    std::string program = BEXLOR_TESTHOST_PATH;
    std::vector<std::string> env{"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                                 std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin")};
    std::vector<char*> argv{program.data(), nullptr}, envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    pollfd ready{out[0], POLLIN, 0};
    while (spawned == 0 && ::poll(&ready, 1, 20000) > 0) {
      char c;
      if (::read(out[0], &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    ::close(out[0]);
    if (line.starts_with("listening on http://127.0.0.1:")) port_ = std::stoi(line.substr(line.rfind(':') + 1));
  }
  ~Host() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

  // {"ok": value} or {"err": message}, parsed.
  Json invoke(const std::string& cmd, const Json& args) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    auto res = client.Post("/__invoke", Json{{"cmd", cmd}, {"args", args}}.dump(), "application/json");
    return res ? Json::parse(res->body) : Json("no answer");
  }
  Json ok(const std::string& cmd, const Json& args) const {
    auto answer = invoke(cmd, args);
    EXPECT_TRUE(answer.contains("ok")) << cmd << ": " << answer.dump();
    return answer.contains("ok") ? answer["ok"] : Json();
  }

private:
  pid_t pid_ = -1;
  int port_ = 0;
};

Json err(const std::string& message) { return Json{{"err", message}}; }

struct OpenCompany {
  testing_support::TempDir home;
  Host host{home.path()};
  std::map<std::string, std::int64_t> accounts;

  OpenCompany() {
    auto created = host.ok("create_company", {{"name", "Maple Books"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
    host.ok("open_company", {{"file", created["file"]}});
    for (const auto& a : host.ok("list_accounts", Json::object())) accounts[a["number"]] = a["id"];
  }
  Json line(const std::string& number, std::int64_t debit, std::int64_t credit) {
    return {{"accountId", accounts[number]}, {"debitCents", debit}, {"creditCents", credit}};
  }
  std::int64_t post(const std::string& date, std::int64_t cents) {
    return host.ok("post_journal_entry",
                   {{"entry", {{"date", date}, {"lines", {line("1010", cents, 0), line("4000", 0, cents)}}}}});
  }
};

}  // namespace

TEST(TestHostLedgerTools, AMonthlyScheduleOnThe31stCrossesALeapFebruary) {
  OpenCompany company;
  ASSERT_GT(company.host.port(), 0);
  Json input{{"memo", "Rent"}, {"frequency", "monthly"}, {"startDate", "2024-01-31"},
             {"lines", {company.line("6100", 200000, 0), company.line("1010", 0, 200000)}}};
  auto id = company.host.ok("create_recurring", {{"input", input}});
  EXPECT_EQ(company.host.ok("due_recurring", {{"today", "2024-01-30"}}), Json::array());
  EXPECT_EQ(company.host.ok("post_recurring_as_is", {{"ids", {id}}}), 1);
  EXPECT_EQ(company.host.ok("get_recurring", {{"id", id}})["nextDate"], "2024-02-29");
  EXPECT_EQ(company.host.ok("skip_recurring", {{"id", id}}), nullptr);
  EXPECT_EQ(company.host.ok("get_recurring", {{"id", id}})["nextDate"], "2024-03-31");
  EXPECT_EQ(company.host.ok("post_recurring_as_is", {{"ids", {id}}}), 1);
  auto due = company.host.ok("due_recurring", {{"today", "2024-12-31"}});
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0]["nextDate"], "2024-04-30");
  EXPECT_EQ(company.host.ok("list_journal_entries", {{"from", "2024-01-01"}, {"to", "2024-12-31"}}).size(), 2u);
  EXPECT_EQ(company.host.invoke("skip_recurring", {{"id", 404}}), err("That recurring entry doesn't exist."));
}

TEST(TestHostLedgerTools, ATickBatchWithALineTickedElsewhereAppliesNothing) {
  OpenCompany company;
  ASSERT_GT(company.host.port(), 0);
  company.post("2025-01-05", 1000);
  company.post("2025-01-20", 2000);
  auto jan = company.host.ok("start_reconciliation",
                             {{"accountId", company.accounts["1010"]},
                              {"statement", {{"statementDate", "2025-01-31"}, {"statementBalanceCents", 1000}}}});
  auto detail = company.host.ok("get_reconciliation", {{"id", jan}});
  ASSERT_EQ(detail["lines"].size(), 2u);
  std::int64_t first = detail["lines"][0]["lineId"], second = detail["lines"][1]["lineId"];
  company.host.ok("set_reconciliation_cleared", {{"id", jan}, {"lineIds", {first}}, {"cleared", true}});
  EXPECT_EQ(company.host.ok("finish_reconciliation", {{"id", jan}})["reconciliation"]["status"], "finished");

  auto feb = company.host.ok("start_reconciliation",
                             {{"accountId", company.accounts["1010"]},
                              {"statement", {{"statementDate", "2025-02-28"}, {"statementBalanceCents", 3000}}}});
  EXPECT_EQ(company.host.invoke("set_reconciliation_cleared", {{"id", feb}, {"lineIds", {second, first}}, {"cleared", true}}),
            err("An entry couldn't be changed. Reopen the reconciliation and try again."));
  detail = company.host.ok("get_reconciliation", {{"id", feb}});
  ASSERT_EQ(detail["lines"].size(), 1u);
  EXPECT_EQ(detail["lines"][0]["cleared"], false);
  EXPECT_EQ(detail["clearedCents"], 0);
  // The entry of a ticked line is held fast in the journal, even once its reconciliation is finished.
  auto ticked_entry = company.host.ok("get_reconciliation", {{"id", jan}})["lines"][0]["entryId"];
  EXPECT_EQ(company.host.invoke("void_journal_entry", {{"id", ticked_entry}}),
            err("This entry is ticked in the reconciliation of 1010 \u00b7 Chequing Account (statement dated "
                "2025-01-31), so it can't be voided. Untick it there first (or undo that reconciliation)."));
}
