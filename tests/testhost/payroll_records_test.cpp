// The payroll-records commands driven through the built test host: remittances, openings, the
// T4 return and Records of Employment, on books made by the pay-run commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "db/connection.hpp"
#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

// The complete answer of a refused command, for exact comparison with invoke().
Json err(const std::string& message) { return Json{{"err", message}}; }

struct Address {
  bool complete = true;
};

// Holds one open company and shortcuts for its payroll commands. Those built on ok() expect
// success and hand back the id or data, while opening() returns the raw answer because tests
// compare its refusals. The file name is kept so that side_connection() can find the same books on
// disk.
struct RecordsCompany {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};
  std::string file;

  RecordsCompany() {
    auto created = host.ok("create_company",
                           {{"name", "Harbour Bakery"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
    file = created["file"].get<std::string>();
    host.ok("open_company", {{"file", file}});
  }
  // Kept out of the constructor so a test can first see a command refused while the module is off.
  void payroll_on() { host.ok("set_modules", {{"modules", {"payroll"}}}); }

  std::int64_t employee(const std::string& first, const std::string& last, Json changes = Json::object()) {
    Json record{{"firstName", first},
                {"lastName", last},
                {"hireDate", "2025-01-06"},
                {"province", "NS"},
                {"payFrequency", "biweekly"},
                {"payType", "hourly"},
                {"payRateCents", 2500},
                {"defaultHours", 8000},
                {"vacationPayMode", "each_pay"},
                {"cppExempt", false},
                {"eiExempt", false},
                {"dentalBenefitsCode", 1},
                {"sin", "046454286"},
                {"addressLine1", "12 Water St"},
                {"city", "Lunenburg"},
                {"addressProvince", "NS"},
                {"postalCode", "B0J 2C0"}};
    // The changes are laid over the defaults key by key. A null value therefore blanks a field, as
    // with Ned's SIN below, and a new key such as birthDate is added.
    for (auto& [key, value] : changes.items()) record[key] = value;
    return host.ok("save_employee", {{"employee", record}}).get<std::int64_t>();
  }
  std::int64_t run(const std::string& start, const std::string& end, const std::string& pay,
                   const std::string& frequency = "biweekly") {
    // Creates a draft and returns its id. Nothing reaches the journal or the year's figures until
    // the test posts it with post_pay_run.
    Json run{{"payFrequency", frequency}, {"periodStart", start}, {"periodEnd", end}, {"payDate", pay}};
    return host.ok("create_pay_run", {{"run", run}}).get<std::int64_t>();
  }
  Json opening(std::int64_t id, std::int32_t year, std::vector<std::int64_t> amounts, std::int64_t vacation = 0,
               const std::string& through = "") {
    // The six amounts are read by position: gross, CPP, CPP2, EI, federal tax, provincial tax. The
    // vector must hold all six, since [] doesn't check its bounds. With no through date given,
    // 2026 becomes "2026-02-27".
    Json o{{"employeeId", id},
           {"year", year},
           {"throughDate", through.empty() ? std::to_string(year) + "-02-27" : through},
           {"grossCents", amounts[0]},
           {"cppCents", amounts[1]},
           {"cpp2Cents", amounts[2]},
           {"eiCents", amounts[3]},
           {"federalTaxCents", amounts[4]},
           {"provincialTaxCents", amounts[5]}};
    return host.invoke("save_payroll_opening", {{"opening", o}, {"vacationOwedCents", vacation}});
  }
  Json openings(std::int32_t year) { return host.ok("payroll_openings", {{"year", year}}); }
  // Looks the employee up in the year's list, and gives null if there is no row. Null compares
  // equal to null, so callers can compare before and after either way.
  Json opening_row(std::int32_t year, std::int64_t id) {
    for (const auto& row : openings(year))
      if (row["employeeId"] == id) return row;
    return nullptr;
  }
  // The company file beside the host's own connection, for a figure no command writes.
  db::Connection side_connection() {
    // The company's file name is known but not its folder, so the whole home directory is
    // searched. If the file isn't found or doesn't open, a test failure is recorded and an empty
    // connection returned.
    for (const auto& item : std::filesystem::recursive_directory_iterator(home.path()))
      if (item.path().filename() == file) {
        auto conn = db::open(item.path());
        EXPECT_TRUE(conn);
        return conn ? std::move(*conn) : db::Connection();
      }
    ADD_FAILURE() << "no company file " << file;
    return {};
  }
  // The range is wide enough to take in the dates used here. Tests compare the count before and
  // after a refused command to show that nothing was posted.
  std::size_t entries() {
    return host.ok("list_journal_entries", {{"from", "2000-01-01"}, {"to", "2100-12-31"}}).size();
  }
};

// Figures summed over the stubs of posted runs, by employee and by pay month.
struct StubSums {
  // The inner maps are keyed by the field names of a stub's current figures, so expected values
  // are looked up by the same names the host uses.
  std::map<std::int64_t, std::map<std::string, std::int64_t>> by_employee;
  std::map<std::string, std::map<std::string, std::int64_t>> by_month;

  // The month comes from the pay date, not the period worked: the run for March 15 to 28 is paid
  // on 2026-04-03 and counts in "2026-04". Call it once for each posted run, as a second call
  // would double the sums. The values under current must all be integers.
  void add(const Json& detail) {
    std::string month = detail["run"]["payDate"].get<std::string>().substr(0, 7);
    for (const auto& stub : detail["stubs"])
      for (auto& [key, value] : stub["current"].items()) {
        by_employee[stub["employeeId"].get<std::int64_t>()][key] += value.get<std::int64_t>();
        by_month[month][key] += value.get<std::int64_t>();
      }
  }
  // Adds employee and employer shares, both base and second-tier CPP. The map is taken by
  // non-const reference because [] inserts 0 for a figure that no stub had.
  static std::int64_t cpp(std::map<std::string, std::int64_t>& f) {
    return f["cppCents"] + f["cpp2Cents"] + f["employerCppCents"] + f["employerCpp2Cents"];
  }
  static std::int64_t ei(std::map<std::string, std::int64_t>& f) { return f["eiCents"] + f["employerEiCents"]; }
  // The extra tax an employee asks to have withheld counts as income tax, so it belongs in the
  // remittance and in box 22.
  static std::int64_t tax(std::map<std::string, std::int64_t>& f) {
    return f["federalTaxCents"] + f["provincialTaxCents"] + f["extraTaxCents"];
  }
};

}  // namespace

// Goes through an opening's life in order: the yearly maximums, the lock set by a posted run, the
// release when that run is voided, a replacement, and lastly its effect on a new stub. Later steps
// use the rows that earlier ones left behind.
TEST(PayrollRecordCommands, OpeningsHoldToTheMaximumsLockWithPostedRunsAndCountInTheYearToDate) {
  RecordsCompany c;
  EXPECT_EQ(c.host.invoke("payroll_openings", {{"year", 2026}}),
            err("Payroll is turned off for this company. Turn it on in Settings."));
  c.payroll_on();
  auto ada = c.employee("Ada", "MacLeod");
  // With no default hours Zed's stub has zero gross, which is what the lock check further down
  // needs.
  auto zed = c.employee("Zed", "Zwicker", {{"defaultHours", 0}});
  const std::int64_t gross = 10'000'000;
  struct Case {
    std::vector<std::int64_t> amounts;
    std::int32_t year;
    std::string message;
  };
  // For each year the first row puts the three deductions exactly at their maximums and is
  // accepted. The rows after it go one cent over in a single figure: 423045 passes as $4230.45 and
  // 423046 doesn't. The accepted row comes first so that the refused ones have a stored opening
  // they must leave unchanged.
  const Case cases[] = {
      {{gross, 423045, 41600, 112307, 0, 0}, 2026, ""},
      {{gross, 423046, 0, 0, 0, 0}, 2026, "Ada MacLeod's CPP is more than the 2026 maximum of $4230.45."},
      {{gross, 0, 41601, 0, 0, 0}, 2026, "Ada MacLeod's CPP2 is more than the 2026 maximum of $416.00."},
      {{gross, 0, 0, 112308, 0, 0}, 2026, "Ada MacLeod's EI is more than the 2026 maximum of $1123.07."},
      {{gross, 435540, 42800, 116112, 0, 0}, 2027, ""},
      {{gross, 435541, 0, 0, 0, 0}, 2027, "Ada MacLeod's CPP is more than the 2027 maximum of $4355.40."},
      {{gross, 0, 42801, 0, 0, 0}, 2027, "Ada MacLeod's CPP2 is more than the 2027 maximum of $428.00."},
      {{gross, 0, 0, 116113, 0, 0}, 2027, "Ada MacLeod's EI is more than the 2027 maximum of $1161.12."},
  };
  for (const auto& k : cases) {
    // Read anew for each case, because an accepted case changes the row that the next refusal is
    // compared with.
    auto before = c.opening_row(k.year, ada);
    auto answer = c.opening(ada, k.year, k.amounts, 700);
    if (k.message.empty()) {
      EXPECT_EQ(answer, (Json{{"ok", nullptr}}));
    } else {
      EXPECT_EQ(answer, err(k.message));
      EXPECT_EQ(c.opening_row(k.year, ada), before);
    }
  }
  // A missing key fails in the command layer.
  EXPECT_EQ(c.host.invoke("save_payroll_opening",
                          {{"opening", {{"employeeId", ada}, {"year", 2026}}}, {"vacationOwedCents", 0}}),
            err("invalid args `opening` for command `save_payroll_opening`: missing field `throughDate`"));

  // A posted run locks the year's opening, even for a stub of zero gross; its void unlocks it.
  auto january = c.run("2026-01-04", "2026-01-17", "2026-01-23");
  c.host.ok("post_pay_run", {{"id", january}});
  const std::string locked =
      " already has pay runs posted in 2026, worked out from the amounts as they were. Void those runs to change "
      "these.";
  // The CPP of 1 and the vacation owed of 999 both differ from what is stored, so a save that
  // wrote part of its data before refusing would show in the row read below.
  EXPECT_EQ(c.opening(ada, 2026, {gross, 1, 0, 0, 0, 0}, 999), err("Ada MacLeod" + locked));
  EXPECT_EQ(c.opening(zed, 2026, {100, 0, 0, 0, 0, 0}), err("Zed Zwicker" + locked));
  auto row = c.opening_row(2026, ada);
  EXPECT_EQ(row["locked"], true);
  EXPECT_EQ(row["vacationOwedCents"], 700);  // the refused save left the vacation owed alone
  EXPECT_EQ(row["opening"]["cppCents"], 423045);
  // The lock belongs to the year of the posted run. The 2027 opening of the same employee can
  // still be saved.
  EXPECT_EQ(c.opening(ada, 2027, {gross, 0, 0, 0, 0, 0}), (Json{{"ok", nullptr}}));
  c.host.ok("void_pay_run", {{"id", january}});
  EXPECT_EQ(c.opening_row(2026, zed)["locked"], false);

  // Once the run is voided, a save replaces the earlier 2026 opening: CPP goes from 423045 to
  // 50000 and the vacation owed from 700 to 7000.
  EXPECT_EQ(c.opening(ada, 2026, {1'000'000, 50000, 0, 16300, 80000, 50000}, 7000, "2026-02-27"),
            (Json{{"ok", nullptr}}));
  EXPECT_EQ(c.opening_row(2026, ada), (Json{{"employeeId", ada},
                                            {"employeeName", "Ada MacLeod"},
                                            {"opening",
                                             {{"employeeId", ada},
                                              {"year", 2026},
                                              {"throughDate", "2026-02-27"},
                                              {"grossCents", 1'000'000},
                                              {"cppCents", 50000},
                                              {"cpp2Cents", 0},
                                              {"eiCents", 16300},
                                              {"federalTaxCents", 80000},
                                              {"provincialTaxCents", 50000}}},
                                            {"vacationOwedCents", 7000},
                                            {"locked", false}}));
  // The run is read while still a draft, and its year to date already includes the opening. The
  // voided January run adds nothing, so each total is the opening plus this stub alone.
  auto march = c.host.ok("get_pay_run", {{"id", c.run("2026-03-01", "2026-03-14", "2026-03-20")}});
  auto stub = march["stubs"][0];
  // Ada's is the first stub here, which the figures below rely on.
  ASSERT_EQ(stub["employeeId"], ada);
  EXPECT_EQ(stub["ytd"]["grossCents"], 1'000'000 + stub["current"]["grossCents"].get<std::int64_t>());
  EXPECT_EQ(stub["ytd"]["cppCents"], 50000 + stub["current"]["cppCents"].get<std::int64_t>());
  // The opening's employer EI: (16300 × 14 + 5) div 10 = 22820.
  EXPECT_EQ(stub["ytd"]["employerEiCents"], 22820 + stub["current"]["employerEiCents"].get<std::int64_t>());
  // Ada's vacation pay goes out with each pay, so the balance is still just the 7000 carried in by
  // the opening.
  EXPECT_EQ(stub["vacationBalanceCents"], 7000);
}

// Builds a spring of pay runs, keeps its own totals of the posted stubs, and holds the remittance
// summary, the journal and the T4 slips against them. The order matters: refusals are tried before
// the months are remitted, and the T4 balance of zero depends on all three remittances having been
// recorded.
TEST(PayrollRecordCommands, RemittancesAndTheT4ReturnFollowThePostedRuns) {
  RecordsCompany c;
  c.payroll_on();
  auto ada = c.employee("Ada", "MacLeod");
  auto tyler = c.employee("Tyler", "Young", {{"birthDate", "2008-04-10"}, {"sin", "130692544"}});
  // No SIN and no complete address, to bring out two of the T4 warnings and the zero-filled box
  // 12.
  auto ned = c.employee("Ned", "Noseworthy", {{"sin", nullptr}, {"addressLine1", nullptr}, {"city", nullptr}});
  auto bea = c.employee("Bea", "Boutilier", {{"sin", "193456787"}});
  // Zero hours give stubs with no pay, so Zed must be left out of the employee counts and get no
  // slip.
  auto zed = c.employee("Zed", "Zwicker", {{"defaultHours", 0}});
  // Her last day is before the first period starts, so no run includes her and the opening is the
  // sole source of her slip.
  auto olive = c.employee("Olive", "Ouellet", {{"terminationDate", "2026-02-20"}, {"sin", "046454286"}});
  ASSERT_EQ(c.opening(ada, 2026, {1'000'000, 50000, 0, 16300, 80000, 50000}), (Json{{"ok", nullptr}}));
  ASSERT_EQ(c.opening(olive, 2026, {3'000'000, 150000, 0, 49000, 300000, 200000}), (Json{{"ok", nullptr}}));

  StubSums sums;
  // Start, end and pay date. The pay dates put one run in March, two in April and one in May, so
  // April shows that runs of one month are added together.
  const std::vector<std::array<const char*, 3>> periods = {{"2026-03-01", "2026-03-14", "2026-03-20"},
                                                           {"2026-03-15", "2026-03-28", "2026-04-03"},
                                                           {"2026-03-29", "2026-04-11", "2026-04-17"},
                                                           {"2026-04-12", "2026-04-25", "2026-05-01"}};
  std::vector<std::int64_t> run_ids;
  for (const auto& [start, end, pay] : periods) {
    auto id = c.run(start, end, pay);
    // The bonus has to be set while the first run is still a draft, before it is posted below. The
    // stub is found by employee, since its id exists only once the run has been created.
    if (run_ids.empty()) {
      // Bea's bonus carries her past both caps.
      auto draft = c.host.ok("get_pay_run", {{"id", id}});
      for (const auto& stub : draft["stubs"])
        if (stub["employeeId"] == bea)
          c.host.ok("set_pay_stub_lines",
                    {{"runId", id},
                     {"stubId", stub["id"]},
                     {"lines", Json::array({Json{{"kind", "bonus"}, {"amountCents", 9'000'000}}})}});
    }
    // The answer to posting is the run's full detail, so the sums are taken from the figures as
    // posted, bonus included.
    sums.add(c.host.ok("post_pay_run", {{"id", id}}));
    run_ids.push_back(id);
  }
  // Neither this voided run nor the draft after it goes into the sums. Both are dated in May, so
  // counting either would make the May figures differ. The draft later has a T4 warning of its
  // own.
  auto voided = c.run("2026-04-26", "2026-05-09", "2026-05-15");
  c.host.ok("post_pay_run", {{"id", voided}});
  c.host.ok("void_pay_run", {{"id", voided}});
  c.run("2026-04-26", "2026-05-09", "2026-05-15");  // left a draft

  // The summary, month by month.
  auto summary = c.host.ok("payroll_remittances", {{"year", 2026}});
  // Months without posted pay get no row at all.
  ASSERT_EQ(summary.size(), 3u);
  const char* months[] = {"2026-03", "2026-04", "2026-05"};
  const char* due[] = {"2026-04-15", "2026-05-15", "2026-06-15"};
  for (int i = 0; i < 3; ++i) {
    auto& f = sums.by_month[months[i]];
    std::int64_t cpp = StubSums::cpp(f), ei = StubSums::ei(f), tax = StubSums::tax(f);
    // The four employees are Ada, Tyler, Ned and Bea: Zed's stub has no pay and Olive is in no
    // run. The due date is the 15th of the month after the pay month, so March is due on April 15.
    EXPECT_EQ(summary[i], (Json{{"month", months[i]},
                                {"grossCents", f["grossCents"]},
                                {"employeesLastPeriod", 4},
                                {"cppCents", cpp},
                                {"eiCents", ei},
                                {"taxCents", tax},
                                {"totalCents", cpp + ei + tax},
                                {"dueDate", due[i]},
                                {"paidDate", nullptr}}));
  }
  EXPECT_EQ(c.host.ok("payroll_remittances", {{"year", 2025}}), Json::array());

  // Every refusal leaves the books and the summary as they were.
  auto entries = c.entries();
  // Covers the April 10 payment date used below. The second row, "2026-3", also has that date and
  // still gets the message about the month, so the month is checked before the lock.
  c.host.ok("set_locked_through", {{"date", "2026-04-30"}});
  struct Refusal {
    const char* month;
    const char* paid;
    const char* message;
  };
  // "26-03" is rejected as malformed, while "2026-3" gets further and simply matches no payroll
  // month. April 31 doesn't exist, so it fails as a date.
  for (auto [month, paid, message] :
       {Refusal{"26-03", "2026-04-10", "Invalid month."},
        Refusal{"2026-3", "2026-04-10", "There's no posted payroll for that month."},
        Refusal{"2026-06", "2026-07-10", "There's no posted payroll for that month."},
        Refusal{"2026-03", "2026-04-31", "Enter the date you paid."},
        Refusal{"2026-03", "2026-04-10",
                "The books are locked through 2026-04-30, so nothing dated 2026-04-10 can be posted, changed or "
                "voided. To change that period, move the lock date in Settings."}}) {
    EXPECT_EQ(c.host.invoke("record_payroll_remittance", {{"month", month}, {"paidDate", paid}}), err(message))
        << month;
    EXPECT_EQ(c.entries(), entries);
    EXPECT_EQ(c.host.ok("payroll_remittances", {{"year", 2026}}), summary);
  }
  c.host.ok("set_locked_through", {{"date", nullptr}});

  std::vector<std::int64_t> remitted;
  for (int i = 0; i < 3; ++i) {
    // The id returned is that of the journal entry, which is why it can be passed to
    // get_journal_entry below.
    auto id = c.host.ok("record_payroll_remittance", {{"month", months[i]}, {"paidDate", "2026-06-10"}});
    ASSERT_TRUE(id.is_number()) << id;
    remitted.push_back(id);
  }
  auto& march = sums.by_month["2026-03"];
  auto entry = c.host.ok("get_journal_entry", {{"id", remitted[0]}});
  EXPECT_EQ(entry["date"], "2026-06-10");
  EXPECT_EQ(entry["memo"], "Payroll remittance for 2026-03");
  EXPECT_EQ(entry["source"], "payroll_remittance");
  ASSERT_EQ(entry["lines"].size(), 4u);
  std::vector<std::tuple<std::string, std::string, std::int64_t, std::int64_t>> lines;
  for (const auto& l : entry["lines"])
    lines.emplace_back(l["accountNumber"], l["description"], l["debitCents"], l["creditCents"]);
  std::int64_t march_total = StubSums::cpp(march) + StubSums::ei(march) + StubSums::tax(march);
  // Paying the remittance clears three liability accounts, each debited with employee and employer
  // shares where both exist, and a single credit to 1010 for their sum balances the entry.
  EXPECT_EQ(lines, (decltype(lines){{"2200", "CPP", StubSums::cpp(march), 0},
                                    {"2210", "EI", StubSums::ei(march), 0},
                                    {"2220", "Income tax", StubSums::tax(march), 0},
                                    {"1010", "Payment to Receiver General", 0, march_total}}));
  summary = c.host.ok("payroll_remittances", {{"year", 2026}});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(summary[i]["paidDate"], "2026-06-10");
  EXPECT_EQ(c.host.invoke("record_payroll_remittance", {{"month", "2026-03"}, {"paidDate", "2026-06-11"}}),
            err("That month's remittance has already been recorded."));
  // One entry for each of the three months. The second attempt at March added none.
  EXPECT_EQ(c.entries(), entries + 3);
  // The last posted run is the May one. Once its month has been remitted it can't be voided, since
  // that would change figures already paid over.
  EXPECT_EQ(c.host.invoke("void_pay_run", {{"id", run_ids.back()}}),
            err("The remittance for 2026-05 has already been recorded, so this pay run can't be voided. Correct it "
                "in a later pay run instead."));

  // The T4 return: slips by name, then the employee known only through an opening.
  auto t4 = c.host.ok("t4_return", {{"year", 2026}});
  auto& slips = t4["slips"];
  ASSERT_EQ(slips.size(), 5u);
  std::vector<std::int64_t> order;
  for (const auto& s : slips) order.push_back(s["employeeId"]);
  // By surname Boutilier, MacLeod, Noseworthy, Young, and then Olive. Ouellet would fall before
  // Young if the employees known through an opening weren't put after the rest.
  EXPECT_EQ(order, (std::vector<std::int64_t>{bea, ada, ned, tyler, olive}));
  std::map<std::int64_t, Json> slip_of;
  for (const auto& s : slips) slip_of[s["employeeId"]] = s;
  // Expected boxes are the sums of the posted stubs plus the opening. An opening holds no employer
  // figures, so the employer's CPP is taken as equal to the employee's and EI as 1.4 times it,
  // rounded to the cent: 49000 gives (686000 + 5) / 10 = 68600. The order must match slip_boxes
  // below.
  auto boxes = [&](std::int64_t id, std::vector<std::int64_t> opening) {
    auto& f = sums.by_employee[id];
    std::int64_t employer_ei = (opening[3] * 14 + 5) / 10;
    return std::vector<std::int64_t>{f["grossCents"] + opening[0],
                                     f["cppCents"] + opening[1],
                                     f["cpp2Cents"] + opening[2],
                                     f["eiCents"] + opening[3],
                                     StubSums::tax(f) + opening[4] + opening[5],
                                     f["employerCppCents"] + opening[1],
                                     f["employerCpp2Cents"] + opening[2],
                                     f["employerEiCents"] + employer_ei};
  };
  // Reads the same eight figures from the slip, in the order boxes() uses, so the two vectors can
  // be compared whole.
  auto slip_boxes = [&](std::int64_t id) {
    auto& s = slip_of[id];
    return std::vector<std::int64_t>{s["box14IncomeCents"],  s["box16CppCents"],  s["box16aCpp2Cents"],
                                     s["box18EiCents"],      s["box22TaxCents"],  s["employerCppCents"],
                                     s["employerCpp2Cents"], s["employerEiCents"]};
  };
  EXPECT_EQ(slip_boxes(ada), boxes(ada, {1'000'000, 50000, 0, 16300, 80000, 50000}));
  EXPECT_EQ(slip_boxes(olive), boxes(olive, {3'000'000, 150000, 0, 49000, 300000, 200000}));
  for (auto id : {bea, ned, tyler}) EXPECT_EQ(slip_boxes(id), boxes(id, {0, 0, 0, 0, 0, 0})) << id;
  // The bonus takes her income past 9,000,000 cents, while insurable and pensionable earnings stop
  // at their yearly caps of 6,890,000 and 8,500,000. Box 14 itself isn't capped.
  EXPECT_EQ(slip_of[bea]["box24InsurableCents"], 6'890'000);
  EXPECT_EQ(slip_of[bea]["box26PensionableCents"], 8'500'000);
  EXPECT_GT(slip_of[bea]["box14IncomeCents"].get<std::int64_t>(), 9'000'000);
  // Tyler turns 18 in April: only the May pay is pensionable.
  std::int64_t tyler_may = 0;
  auto may = c.host.ok("get_pay_run", {{"id", run_ids.back()}});
  for (const auto& stub : may["stubs"])
    if (stub["employeeId"] == tyler) tyler_may = stub["current"]["grossCents"];
  EXPECT_EQ(slip_of[tyler]["box26PensionableCents"], tyler_may);
  // The age rule affects CPP alone: all of Tyler's pay is insurable for EI.
  EXPECT_EQ(slip_of[tyler]["box24InsurableCents"], sums.by_employee[tyler]["grossCents"]);
  // Olive had no stubs, so her pensionable earnings are the gross of her opening.
  EXPECT_EQ(slip_of[olive]["box26PensionableCents"], 3'000'000);
  EXPECT_EQ(slip_of[ned]["box12Sin"], "000000000");
  EXPECT_EQ(slip_of[ned]["lastName"], "NOSEWORTHY");
  EXPECT_FALSE(slip_of.contains(zed));

  auto& s = t4["summary"];
  std::int64_t line80 = 0;
  for (const auto& key : {"line16CppCents", "line16aCpp2Cents", "line18EiCents", "line19EmployerEiCents",
                          "line22TaxCents", "line27EmployerCppCents", "line27aEmployerCpp2Cents"})
    line80 += s[key].get<std::int64_t>();
  EXPECT_EQ(s["line80TotalDeductionsCents"], line80);
  EXPECT_EQ(s["line82RemittedCents"], line80);  // every month remitted, the openings on both sides
  EXPECT_EQ(s["line86BalanceDueCents"], 0);
  EXPECT_EQ(s["line88SlipCount"], 5);
  EXPECT_EQ(s["employerName"], "Harbour Bakery");
  EXPECT_EQ(s["dueDate"], "2027-02-28");
  // The array is compared whole, so the order of the warnings is part of what is checked.
  Json warnings = Json::array(
      {"Add your payroll account number (RP) in Settings → Company; it goes on the T4 Summary.",
       "Ned Noseworthy has no SIN on file; box 12 will be all zeros. You must still file on time.",
       "Ned Noseworthy's home address is incomplete.",
       "1 draft pay run(s) dated 2026 aren't included. Post or delete them first.",
       "The T4s include pay from before you ran payroll here. Line 82 counts its deductions as already remitted, and "
       "the employer's share as matching CPP and 1.4 times EI; check these against your old payroll's 2026 records."});
  EXPECT_EQ(t4["warnings"], warnings);

  // Remittances short by 200 cents pass; by 201 they are flagged.
  auto side = c.side_connection();
  ASSERT_TRUE(side.execute("UPDATE payroll_remittances SET amount_cents = amount_cents - 200 WHERE month = '2026-04'"));
  t4 = c.host.ok("t4_return", {{"year", 2026}});
  EXPECT_EQ(t4["summary"]["line86BalanceDueCents"], 200);
  EXPECT_EQ(t4["warnings"], warnings);
  // Takes one more cent off the 200 already removed, which gives 201 and crosses the limit.
  ASSERT_TRUE(side.execute("UPDATE payroll_remittances SET amount_cents = amount_cents - 1 WHERE month = '2026-04'"));
  t4 = c.host.ok("t4_return", {{"year", 2026}});
  EXPECT_EQ(t4["summary"]["line86BalanceDueCents"], 201);
  // The shortfall warning comes after the others, so back() finds it.
  EXPECT_EQ(t4["warnings"].back(),
            "Remittances recorded for the year are less than the deductions on the T4s. Record any missing remittance "
            "payments, or pay the balance due.");

  // A year without pay still gives a return, with no slips. The due date is the last day of the
  // following February, the 29th in leap year 2028. For 2025 there are no rates to work with, so
  // the call is refused.
  auto next = c.host.ok("t4_return", {{"year", 2027}});
  EXPECT_EQ(next["slips"], Json::array());
  EXPECT_EQ(next["summary"]["dueDate"], "2028-02-29");
  EXPECT_EQ(c.host.invoke("t4_return", {{"year", 2025}}),
            err("Payroll rates for 2025 aren't in this version of Bexlor Accounting."));
}

// Four employees, one for each pay frequency, show how a worksheet counts its periods back from
// the final one. The saved ROEs then serve to test defaults, refusals, changes and deletion.
TEST(PayrollRecordCommands, RoeWorksheetsForEachFrequencyAndEveryRefusalOfASave) {
  RecordsCompany c;
  c.payroll_on();
  auto weekly = c.employee("Wes", "Weekly", {{"payFrequency", "weekly"}, {"hireDate", "2025-01-03"}});
  auto biweekly = c.employee("Bea", "Biweekly", {{"hireDate", "2026-01-19"}});
  auto semimonthly = c.employee("Sam", "Semi", {{"payFrequency", "semimonthly"}, {"hireDate", "2020-01-01"}});
  auto monthly = c.employee("Mo", "Monthly", {{"payFrequency", "monthly"}, {"hireDate", "2020-01-01"}});
  // The run is biweekly, so Bea is the one employee on it, and her stub supplies the pay expected
  // in her worksheet.
  auto march = c.run("2026-03-01", "2026-03-14", "2026-03-20");
  c.host.ok("post_pay_run", {{"id", march}});
  auto paid = c.host.ok("get_pay_run", {{"id", march}})["stubs"][0]["current"]["grossCents"];

  // Saves an ROE with fixed reason, recall and contact, and returns its id, so that the cases
  // below differ just in employee and dates.
  auto save = [&](std::int64_t employee, const std::string& first, const std::string& last,
                  const std::string& final_end) {
    Json roe{{"employeeId", employee},      {"reasonCode", "A"},
             {"firstDayWorked", first},     {"lastDayPaid", last},
             {"finalPeriodEnd", final_end}, {"expectedRecall", "unknown"},
             {"contactName", "Ann Aucoin"}, {"contactPhone", "902-555-0101"}};
    return c.host.ok("save_roe", {{"roe", roe}}).get<std::int64_t>();
  };
  auto worksheet = [&](std::int64_t id) { return c.host.ok("roe_worksheet", {{"id", id}}); };
  // Stops at n or at the end of the list, whichever is first, so asking for more periods than
  // exist also shows how many there are.
  auto first_ends = [](const Json& w, std::size_t n) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n && i < w["periods"].size(); ++i) out.push_back(w["periods"][i]["periodEnd"]);
    return out;
  };

  // Periods step back seven days from the final one. The 60 weeks since hiring exceed both limits,
  // so the counts stop at 53 for hours and 27 for earnings. The due date is five days after the
  // final period ends.
  auto w = worksheet(save(weekly, "2025-01-03", "2026-02-27", "2026-02-27"));
  EXPECT_EQ(first_ends(w, 3), (std::vector<std::string>{"2026-02-27", "2026-02-20", "2026-02-13"}));
  EXPECT_EQ(w["hoursPeriods"], 53);
  EXPECT_EQ(w["earningsPeriods"], 27);
  EXPECT_EQ(w["dueDate"], "2026-03-04");

  w = worksheet(save(biweekly, "2026-01-19", "2026-03-27", "2026-03-27"));
  // Nine are asked for and five come back. The one ending January 30 starts on January 17 and so
  // contains the hire date of January 19; the next would end before she was hired.
  EXPECT_EQ(first_ends(w, 9),
            (std::vector<std::string>{"2026-03-27", "2026-03-13", "2026-02-27", "2026-02-13", "2026-01-30"}));
  // The run ended on March 14 and was paid on March 20, both within the period of March 14 to 27,
  // so its whole pay is put in period 1 although most of its days are earlier.
  EXPECT_EQ(w["periods"][0],
            (Json{{"number", 1}, {"periodEnd", "2026-03-27"}, {"hours", 8000}, {"earningsCents", paid}}));
  EXPECT_EQ(w["totalHours"], 8000);
  EXPECT_EQ(w["totalEarningsCents"], paid);
  EXPECT_EQ(w["dueDate"], "2026-04-01");
  EXPECT_EQ(w["warnings"], Json::array());
  // Iterating gives the keys in the order they were written, which is the order being pinned here.
  std::vector<std::string> keys;
  for (auto& [key, value] : w.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"roe", "employee", "totalHours", "hoursPeriods", "totalEarningsCents",
                                            "earningsPeriods", "periods", "vacationPayCents", "dueDate", "warnings"}));

  // Periods end on the 15th and on the last day of the month, so the February one ends on the
  // 28th. The limits for this frequency are 25 periods for hours and 13 for earnings.
  w = worksheet(save(semimonthly, "2020-01-01", "2026-03-31", "2026-03-31"));
  EXPECT_EQ(first_ends(w, 5),
            (std::vector<std::string>{"2026-03-31", "2026-03-15", "2026-02-28", "2026-02-15", "2026-01-31"}));
  EXPECT_EQ(w["hoursPeriods"], 25);
  EXPECT_EQ(w["earningsPeriods"], 13);
  EXPECT_EQ(w["dueDate"], "2026-04-05");

  // The last day paid is well before the period ends. Five days after the period would be April 5,
  // but the date counted from the last day paid, 16 days after March 10, is earlier and is the one
  // used.
  w = worksheet(save(monthly, "2020-01-01", "2026-03-10", "2026-03-31"));
  EXPECT_EQ(first_ends(w, 3), (std::vector<std::string>{"2026-03-31", "2026-02-28", "2026-01-31"}));
  EXPECT_EQ(w["hoursPeriods"], 13);
  EXPECT_EQ(w["earningsPeriods"], 7);
  EXPECT_EQ(w["dueDate"], "2026-03-26");
  // Here the last day paid is also the period's end, so five days after it, April 4, comes before
  // the 16 days counted from March 30.
  w = worksheet(save(monthly, "2020-01-01", "2026-03-30", "2026-03-30"));
  EXPECT_EQ(first_ends(w, 2), (std::vector<std::string>{"2026-03-30", "2026-03-02"}));
  EXPECT_EQ(w["dueDate"], "2026-04-04");

  // Defaults, then every refusal of a save, each leaving the ROEs as they were.
  auto proposed = c.host.ok("roe_defaults", {{"employeeId", biweekly}});
  // The proposal takes both dates from the end of Bea's one posted run, not from the ROE saved for
  // her above. Its id is null because nothing has been stored yet.
  EXPECT_EQ(proposed["lastDayPaid"], "2026-03-14");
  EXPECT_EQ(proposed["finalPeriodEnd"], "2026-03-14");
  EXPECT_EQ(proposed["reasonCode"], "E");
  EXPECT_EQ(proposed["id"], nullptr);
  auto listed = c.host.ok("list_roes", {{"employeeId", monthly}});
  // The ROE with the later last day paid is listed first, so index 1 is the one ending March 10.
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["lastDayPaid"], "2026-03-30");
  const std::string dates = "Enter valid dates for the first day worked, last day paid and final pay period.";
  const std::string recall = "Enter the expected recall date, or choose unknown or not returning.";
  // Each row changes one field of the March 10 ROE, which is why March 12 is too late for a first
  // day and March 9 too early for a final period end. Codes and choices must match exactly: "e"
  // and "Unknown" are refused.
  const std::pair<Json, std::string> refusals[] = {
      {{{"employeeId", 999}}, "Employee not found."},
      {{{"reasonCode", "C"}}, "Choose the reason for issuing the ROE."},
      {{{"reasonCode", "e"}}, "Choose the reason for issuing the ROE."},
      {{{"reasonCode", "EE"}}, "Choose the reason for issuing the ROE."},
      {{{"firstDayWorked", "2026-02-30"}}, dates},
      {{{"lastDayPaid", "2026-2-3"}}, dates},
      {{{"firstDayWorked", "2026-03-12"}}, "The last day paid can't be before the first day worked."},
      {{{"finalPeriodEnd", "2026-03-09"}}, "The final pay period must end on or after the last day paid."},
      {{{"expectedRecall", "Unknown"}}, recall},
      {{{"expectedRecall", ""}}, recall},
      {{{"id", 12345}}, "ROE not found."},
      {{{"reasonCode", nullptr}}, "invalid args `roe` for command `save_roe`: invalid type: null, expected a string"},
  };
  // A stored record with its id, so a save that got through would overwrite that ROE and the list
  // compared after each refusal would differ.
  Json base = listed[1];
  for (const auto& [change, message] : refusals) {
    Json roe = base;
    for (auto& [key, value] : change.items()) roe[key] = value;
    EXPECT_EQ(c.host.invoke("save_roe", {{"roe", roe}}), err(message)) << change;
    EXPECT_EQ(c.host.ok("list_roes", {{"employeeId", monthly}}), listed);
  }
  Json missing = base;
  missing.erase("contactPhone");
  EXPECT_EQ(c.host.invoke("save_roe", {{"roe", missing}}),
            err("invalid args `roe` for command `save_roe`: missing field `contactPhone`"));

  // The padding is trimmed on saving. The record keeps its id and dates, so it is updated in place
  // and found at index 1 again.
  base["serialNumber"] = "  W123 ";
  EXPECT_EQ(c.host.ok("save_roe", {{"roe", base}}), base["id"]);
  EXPECT_EQ(c.host.ok("list_roes", {{"employeeId", monthly}})[1]["serialNumber"], "W123");
  // Deleting an id that is already gone gives the same answer as the first time. It takes a read,
  // such as the worksheet below, to report the ROE missing.
  EXPECT_EQ(c.host.invoke("delete_roe", {{"id", base["id"]}}), (Json{{"ok", nullptr}}));
  EXPECT_EQ(c.host.invoke("delete_roe", {{"id", base["id"]}}), (Json{{"ok", nullptr}}));
  EXPECT_EQ(c.host.invoke("roe_worksheet", {{"id", base["id"]}}), err("ROE not found."));
  // An employee that doesn't exist gives an empty list, whereas saving an ROE for the same id is
  // refused.
  EXPECT_EQ(c.host.ok("list_roes", {{"employeeId", 999}}), Json::array());
}
