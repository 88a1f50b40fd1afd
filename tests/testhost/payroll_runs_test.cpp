// The pay-run commands driven through the built test host, as the pay-run pages drive them.
#include <gtest/gtest.h>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

// A refused command answers with a single `err` key, so comparing the whole reply from `invoke`
// with this value pins the exact wording and fails if anything else comes back with it.
Json err(const std::string& message) { return Json{{"err", message}}; }

// Each test builds its own company in a fresh directory. `home` must stay declared before `host`:
// the host is started on its path, and members are destroyed in reverse order, so the host goes
// before the directory does.
struct PayRunCompany {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};

  PayRunCompany() {
    // The module list is empty on purpose: payroll starts off, and a test has to turn it on before
    // a pay run can be created.
    auto created = host.ok("create_company",
                           {{"name", "Harbour Bakery"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
    host.ok("open_company", {{"file", created["file"]}});
  }
  // Saves an hourly employee and returns the new id. Hours are in hundredths and rates in cents,
  // so 8000 at 1850 means 80.00 hours at $18.50. A run created afterwards picks the employee up as
  // a stub, so call this before `create`.
  std::int64_t employee(const std::string& first, const std::string& last) {
    Json record{{"firstName", first},   {"lastName", last},           {"hireDate", "2025-01-06"},
                {"province", "NS"},     {"payFrequency", "biweekly"}, {"payType", "hourly"},
                {"payRateCents", 1850}, {"defaultHours", 8000},       {"vacationPayMode", "each_pay"},
                {"cppExempt", false},   {"eiExempt", false},          {"dentalBenefitsCode", 1}};
    return host.ok("save_employee", {{"employee", record}}).get<std::int64_t>();
  }
  // Answers with just the id of the new draft; `get` fetches the stubs and totals.
  std::int64_t create(const std::string& start, const std::string& end, const std::string& pay) {
    Json run{{"payFrequency", "biweekly"}, {"periodStart", start}, {"periodEnd", end}, {"payDate", pay}};
    return host.ok("create_pay_run", {{"run", run}}).get<std::int64_t>();
  }
  Json get(std::int64_t id) { return host.ok("get_pay_run", {{"id", id}}); }
};

}  // namespace

TEST(PayRunCommands, AnHourlyRunIsEditedPostedVoidedAndLeftOutOfTheNextYearToDate) {
  PayRunCompany c;
  Json run{{"payFrequency", "biweekly"},
           {"periodStart", "2026-03-01"},
           {"periodEnd", "2026-03-14"},
           {"payDate", "2026-03-20"}};
  // Must run before `set_modules` below, while payroll is still off.
  EXPECT_EQ(c.host.invoke("create_pay_run", {{"run", run}}),
            err("Payroll is turned off for this company. Turn it on in Settings."));
  c.host.ok("set_modules", {{"modules", {"payroll"}}});
  c.employee("Ada", "MacLeod");
  auto run_id = c.create("2026-03-01", "2026-03-14", "2026-03-20");

  auto detail = c.get(run_id);
  // Stops the test on a wrong count, because everything below reads stub 0.
  ASSERT_EQ(detail["stubs"].size(), 1u);
  auto stub = detail["stubs"][0];
  std::vector<std::string> keys;
  for (auto& [key, value] : stub.items()) keys.push_back(key);
  // The expected names aren't in alphabetical order, so this pins the order in which fields are
  // written as well as their names, and a field added to the stub has to be added here too.
  EXPECT_EQ(keys,
            (std::vector<std::string>{"id", "employeeId", "employeeName", "payType", "payRateCents", "vacationPayMode",
                                      "vacationRateBp", "provinceName", "lines", "current", "ytd",
                                      "vacationBalanceCents", "extraTaxRequestedCents", "heldNote", "heldUntil",
                                      "heldBalanceCents", "heldOutstanding", "usualHeldCents", "usualHeldNote"}));
  // The draft is filled from the employee's defaults: 8000 × 1850 / 100 = 148000 cents.
  EXPECT_EQ(stub["lines"][0], (Json{{"kind", "regular"},
                                    {"description", "Regular hours"},
                                    {"hours", 8000},
                                    {"rateCents", 1850},
                                    {"amountCents", 148000},
                                    {"vacationable", true}}));
  // Vacation pay follows as a line of its own because the employee is on `each_pay`.
  EXPECT_EQ(stub["lines"][1]["description"], "Vacation pay (4%)");
  EXPECT_EQ(stub["provinceName"], "Nova Scotia");
  // `afterWeeklyHours` is in whole hours, unlike the hundredths used for `hours` on a line.
  EXPECT_EQ(detail["overtime"],
            (Json::array({Json{{"province", "Nova Scotia"}, {"afterWeeklyHours", 48}, {"onRegularWage", true}}})));
  std::int64_t stub_id = stub["id"];

  // The page sends every non-vacation line; hours × rate replaces the amount.
  Json lines = Json::array({Json{{"kind", "regular"},
                                 {"description", "Regular hours"},
                                 {"hours", 8000},
                                 {"rateCents", 1850},
                                 {"amountCents", 0},
                                 {"vacationable", true}},
                            Json{{"kind", "overtime"},
                                 {"description", "Overtime"},
                                 {"hours", 500},
                                 {"rateCents", 2775},
                                 {"amountCents", 0},
                                 {"vacationable", true}}});
  auto edited = c.host.ok("set_pay_stub_lines", {{"runId", run_id}, {"stubId", stub_id}, {"lines", lines}});
  // The 0 sent for overtime is replaced by 500 × 2775 / 100 = 13875, which is 5.00 hours at
  // $27.75.
  EXPECT_EQ(edited["stubs"][0]["lines"][1]["amountCents"], 13875);
  // Vacation pay is worked out again over both vacationable lines, though the page didn't send it:
  // 161875 × 4 / 100 = 6475, for a gross of 168350.
  EXPECT_EQ(edited["stubs"][0]["current"]["grossCents"], (148000 + 13875) + (148000 + 13875) * 4 / 100);
  edited = c.host.ok("set_pay_stub_extra_tax", {{"runId", run_id}, {"stubId", stub_id}, {"extraTaxCents", 5000}});
  EXPECT_EQ(edited["stubs"][0]["current"]["extraTaxCents"], 5000);

  // Refusals answer their message and leave the draft exactly as it was.
  auto before = c.get(run_id);
  Json bad = Json::array({Json{{"kind", "salary"}}, Json{{"kind", "vacation"}}});
  EXPECT_EQ(c.host.invoke("set_pay_stub_lines", {{"runId", run_id}, {"stubId", stub_id}, {"lines", bad}}),
            err("Line 2: unknown earnings type."));
  // Zero is the lowest amount accepted; the recalculation further down sends it.
  EXPECT_EQ(c.host.invoke("set_pay_stub_extra_tax", {{"runId", run_id}, {"stubId", stub_id}, {"extraTaxCents", -1}}),
            err("Extra tax can't be negative."));
  EXPECT_EQ(c.host.invoke("remove_pay_stub", {{"runId", run_id}, {"stubId", 999}}), err("Pay stub not found."));
  // With `lines` left out altogether, the test asks for some error and leaves its wording open.
  EXPECT_TRUE(c.host.invoke("set_pay_stub_lines", {{"runId", run_id}, {"stubId", stub_id}}).contains("err"));
  EXPECT_EQ(c.get(run_id), before);

  auto posted = c.host.ok("post_pay_run", {{"id", run_id}});
  EXPECT_EQ(posted["run"]["status"], "posted");
  // Posting must keep the figures the draft showed, so the totals are compared with the snapshot
  // taken before it.
  EXPECT_EQ(posted["totals"], before["totals"]);
  EXPECT_EQ(c.host.invoke("post_pay_run", {{"id", run_id}}), err("This pay run has been posted and can't be changed."));

  // Created after the first run is posted and paid in the same year, so its year to date takes in
  // the first run's 168350 gross.
  auto next = c.create("2026-03-15", "2026-03-28", "2026-04-03");
  // Kept for the check after the void, when the year to date should fall back to this run's gross
  // alone.
  std::int64_t next_gross = c.get(next)["stubs"][0]["current"]["grossCents"];
  EXPECT_EQ(c.get(next)["stubs"][0]["ytd"]["grossCents"],
            next_gross + before["totals"]["grossCents"].get<std::int64_t>());

  auto voided = c.host.ok("void_pay_run", {{"id", run_id}});
  EXPECT_EQ(voided["run"]["status"], "voided");
  EXPECT_EQ(c.host.invoke("void_pay_run", {{"id", run_id}}), err("Only a posted pay run can be voided."));
  auto next_stub = c.get(next)["stubs"][0]["id"];
  // The next run is still a draft, so it can be edited. Extra tax of 0 leaves gross unchanged, and
  // the answer shows the year to date worked out without the voided run.
  auto recalculated =
      c.host.ok("set_pay_stub_extra_tax", {{"runId", next}, {"stubId", next_stub}, {"extraTaxCents", 0}});
  EXPECT_EQ(recalculated["stubs"][0]["ytd"]["grossCents"], next_gross);

  auto listed = c.host.ok("list_pay_runs", Json::object());
  ASSERT_EQ(listed.size(), 2u);
  // The later run comes first, and a voided run stays in the list.
  EXPECT_EQ(listed[0]["id"], next);
  EXPECT_EQ(listed[1]["status"], "voided");
  // A draft can be deleted, and success answers null.
  EXPECT_EQ(c.host.ok("delete_pay_run", {{"id", next}}), Json(nullptr));
  EXPECT_EQ(c.host.invoke("get_pay_run", {{"id", next}}), err("Pay run not found."));
  // Voiding doesn't make a run deletable: it gets the same refusal as a posted one.
  EXPECT_EQ(c.host.invoke("delete_pay_run", {{"id", run_id}}),
            err("This pay run has been posted and can't be changed."));
}

TEST(PayRunCommands, HeldPayNeedsItsModuleAndAnswersWithTheRunOrTheAccounts) {
  PayRunCompany c;
  c.host.ok("set_modules", {{"modules", {"payroll"}}});
  auto ada = c.employee("Ada", "MacLeod");
  auto run_id = c.create("2026-01-01", "2026-01-14", "2026-01-15");
  std::int64_t stub_id = c.get(run_id)["stubs"][0]["id"];
  // The spaces around the note are deliberate: the stub must give it back trimmed. A null `until`
  // sets no date.
  Json hold{{"runId", run_id},   {"stubId", stub_id}, {"heldCents", 20000},
            {"note", " Tools "}, {"until", nullptr},  {"returnedCents", 0}};
  auto off = err("Hold Pay for Employees is turned off for this company. Turn it on in Settings.");
  // The same hold is sent again once the module is on, so the module is the one thing that changes
  // between refusal and success.
  EXPECT_EQ(c.host.invoke("set_pay_stub_held", hold), off);
  EXPECT_EQ(c.host.invoke("held_pay_accounts", Json::object()), off);
  // Payroll is named again beside the new module, since the list sent holds every module wanted
  // on.
  c.host.ok("set_modules", {{"modules", {"payroll", "held_pay"}}});

  auto detail = c.host.ok("set_pay_stub_held", hold);
  EXPECT_EQ(detail["stubs"][0]["current"]["heldCents"], 20000);
  EXPECT_EQ(detail["stubs"][0]["heldNote"], "Tools");
  // The balance already counts this run's own hold while the run is a draft.
  EXPECT_EQ(detail["stubs"][0]["heldBalanceCents"], 20000);
  c.host.ok("post_pay_run", {{"id", run_id}});

  Json give{{"employeeId", ada}, {"paidDate", "2026-02-05"}, {"amountCents", 12500}, {"memo", ""}};
  auto accounts = c.host.ok("give_back_held_pay", give);
  ASSERT_EQ(accounts.size(), 1u);
  // 20000 held less 12500 given back leaves 7500, both in the balance and against the one
  // outstanding hold.
  EXPECT_EQ(accounts[0]["balanceCents"], 7500);
  EXPECT_EQ(accounts[0]["outstanding"][0]["remainingCents"], 7500);
  // One cent over the balance, to test the exact limit.
  give["amountCents"] = 7501;
  EXPECT_EQ(c.host.invoke("give_back_held_pay", give), err("Only $75.00 is held for Ada MacLeod."));
  // The void is refused while part of this run's hold has been paid out, so the order below
  // matters: void the payment first, then the run.
  EXPECT_EQ(c.host.invoke("void_pay_run", {{"id", run_id}}),
            err("Pay held for Ada MacLeod on this run has since been given back. Void that give-back first."));
  // The give-back is the first history entry, ahead of the older hold, and it keeps that place,
  // marked voided, after the void.
  std::int64_t payment = accounts[0]["history"][0]["paymentId"];
  accounts = c.host.ok("void_held_pay_payment", {{"id", payment}});
  EXPECT_EQ(accounts[0]["balanceCents"], 20000);
  EXPECT_EQ(accounts[0]["history"][0]["voided"], true);
  EXPECT_EQ(c.host.ok("void_pay_run", {{"id", run_id}})["run"]["status"], "voided");
}
