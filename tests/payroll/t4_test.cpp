/*
 * Checks the yearly T4 return (slips, summary and warnings) that t4::build makes from stored pay
 * runs, opening balances and remittances. Each test constructs its own books, stores rows through
 * their connection and then builds, so everything a return should contain must be stored before
 * the build. Where a result is expected, built() turns it into JSON that is compared with
 * literals; where a refusal is expected, the test calls t4::build itself and compares the error
 * text. T4Books holds the mixed year shared by the first two tests, and the other tests start from
 * bare books so that one rule shows at a time. Money is in whole cents.
 */
#include <gtest/gtest.h>

#include "payroll/opening.hpp"
#include "payroll/records_json.hpp"
#include "payroll/t4.hpp"
#include "records_books.hpp"

using namespace records_books;
namespace t4 = payroll::t4;

namespace {

// Fills in the SIN and every address part the slip shows, so an employee made here causes neither
// the missing-SIN nor the incomplete-address warning.
payroll::Employee resident(std::string first, std::string last, std::string sin) {
  auto e = run_books::hourly(std::move(first), std::move(last));
  e.sin = std::move(sin);
  e.address_line1 = "12 Water St";
  e.city = "Lunenburg";
  e.address_province = "NS";
  e.postal_code = "B0J 2C0";
  return e;
}

// Builds the exact JSON expected for one slip. The lists are read by position without a size
// check: boxes needs seven amounts, for boxes 14, 16, 16A, 18, 22, 24 and 26, and employer needs
// three, for CPP, CPP2 and EI. Names must be passed already in capitals, as the slip shows them.
Json slip(std::int64_t id, const std::string& last, const std::string& first, const std::string& sin,
          std::vector<std::int64_t> boxes, bool cpp_exempt, bool ei_exempt, std::vector<std::int64_t> employer,
          bool addressed = true) {
  // Both branches are wrapped in Json because a plain choice between a string literal and nullptr
  // has type const char*, so the second case would be a null pointer and not a JSON null.
  Json address = addressed ? Json("12 Water St") : Json(nullptr);
  return Json{{"employeeId", id},
              {"lastName", last},
              {"firstName", first},
              {"addressLine1", address},
              {"addressLine2", nullptr},
              {"city", addressed ? Json("Lunenburg") : Json(nullptr)},
              {"addressProvince", addressed ? Json("NS") : Json(nullptr)},
              {"postalCode", addressed ? Json("B0J 2C0") : Json(nullptr)},
              {"box10Province", "NS"},
              {"box12Sin", sin},
              {"box14IncomeCents", boxes[0]},
              {"box16CppCents", boxes[1]},
              {"box16aCpp2Cents", boxes[2]},
              {"box18EiCents", boxes[3]},
              {"box22TaxCents", boxes[4]},
              {"box24InsurableCents", boxes[5]},
              {"box26PensionableCents", boxes[6]},
              {"box28CppExempt", cpp_exempt},
              {"box28EiExempt", ei_exempt},
              {"box45Dental", 1},
              {"employerCppCents", employer[0]},
              {"employerCpp2Cents", employer[1]},
              {"employerEiCents", employer[2]}};
}

// Uses EXPECT and not ASSERT because gtest's ASSERT macros return without a value and can't be
// used in a function that returns one. A failed build is therefore recorded with its message, and
// the caller goes on with a null Json.
Json built(Books& b, std::int32_t year) {
  auto got = t4::build(b.conn, year);
  EXPECT_TRUE(got) << failure(got);
  return got ? t4::to_json(*got) : Json();
}

const std::string no_payroll_number =
    "Add your payroll account number (RP) in Settings → Company; it goes on the T4 Summary.";

// A year worked by hand: an employee turning 18, one past both caps, one without SIN or
// address (and exempt), one known only through an opening, one paid only zero, one only in a
// draft, a voided run and a run of the next year.
struct T4Books : Books {
  // Ids of the four employees who get a slip for 2026. Fay and Eve stay local to the constructor
  // because no slip is expected for them.
  std::int64_t ada, bea, emile, cy;
  T4Books() {
    // The legal name differs from the plain name so that the summary shows which one was taken. No
    // payroll number is set, which gives a null in the summary and the first warning.
    EXPECT_TRUE(
        conn.execute("INSERT INTO company_info (id, name, legal_name) VALUES (1, 'Maple Bakery', "
                     "'Maple Bakery Ltd.')"));
    auto a = resident("Ada", "Aucoin", "046454286");
    a.birth_date = "2008-04-10";  // 18 in April: CPP from May
    ada = add(a);
    bea = add(resident("Bea", "Boudreau", "130692544"));
    // The accented É and the ß test the capitals on the slip: ß becomes SS, giving STRAUSS. His
    // exemptions leave boxes 24 and 26 at zero although box 14 has 50000.
    auto e = run_books::hourly("Émile", "Strauß");
    e.cpp_exempt = true;
    e.ei_exempt = true;
    emile = add(e);
    auto c = resident("Cy", "Comeau", "193456787");
    c.birth_date = "2010-01-01";  // an opening counts in full whatever the age
    cy = add(c);
    auto fay = person("Fay", "Gallant");
    auto eve = person("Eve", "Doucet");

    // Bea's two pays of 4,500,000 make 9,000,000 in box 14, above both limits, so her box 24 stops
    // at 6,890,000 and her box 26 at 8,500,000. Ada's 100000 here falls in her birthday month: it
    // counts as insurable but not as pensionable.
    stored_run(
        "2026-04-24",
        {{.employee_id = ada, .gross = 100000, .ei = 1630, .federal = 5000, .provincial = 4000, .employer_ei = 2282},
         {.employee_id = bea,
          .gross = 4'500'000,
          .cpp = 200000,
          .cpp2 = 10000,
          .ei = 70000,
          .federal = 900000,
          .provincial = 500000,
          .employer_cpp = 200000,
          .employer_cpp2 = 10000,
          .employer_ei = 98000}});
    // The extra tax goes into box 22 with the other two: for Ada 5000 + 4000 from April and 12000
    // + 9000 + 1000 from May make 31000.
    stored_run("2026-05-08", {{.employee_id = ada,
                               .gross = 200000,
                               .cpp = 10000,
                               .ei = 3260,
                               .federal = 12000,
                               .provincial = 9000,
                               .extra = 1000,
                               .employer_cpp = 10000,
                               .employer_ei = 4564},
                              {.employee_id = bea,
                               .gross = 4'500'000,
                               .cpp = 223045,
                               .cpp2 = 31600,
                               .ei = 42307,
                               .federal = 900000,
                               .provincial = 500000,
                               .employer_cpp = 223045,
                               .employer_cpp2 = 31600,
                               .employer_ei = 59230},
                              {.employee_id = emile, .gross = 50000, .federal = 2000},
                              {.employee_id = fay}});
    // Tax without any gross must still reach the slip; it is the last 100 in Bea's box 22 of
    // 2,800,100.
    stored_run("2026-05-22", {{.employee_id = bea, .federal = 100}});
    stored_run("2026-06-05", {{.employee_id = eve, .gross = 80000}}, "", RunState::draft);
    // The amounts are unlike any others for Ada, so a voided run counted by mistake would show at
    // once in her boxes 14 and 16.
    stored_run("2026-06-12", {{.employee_id = ada, .gross = 999999, .cpp = 9}}, "", RunState::voided);
    stored_run("2027-01-08", {{.employee_id = ada, .gross = 777, .ei = 12, .employer_ei = 17}}, "2027-01-01");
    // The values are positional: after the date come gross, CPP, CPP2 and EI, then two tax amounts
    // that together make box 22, 40000 + 20000 = 60000.
    EXPECT_TRUE(payroll::opening::save(conn, {cy, 2026, "2026-03-31", 500000, 25000, 0, 8000, 40000, 20000}));
    EXPECT_TRUE(payroll::opening::save(conn, {fay, 2025, "2025-12-31", 0, 0, 0, 0, 0, 0}));
  }
  // Sets the amount remitted for a month; a second call for the same month replaces the first and
  // doesn't add to it. The journal entry goes in first because the remittance row stores its id,
  // so no other insert may come between the two. Every row gets the same paid date, which leaves
  // the covered month to decide the year.
  void remitted(const std::string& month, std::int64_t cents) {
    EXPECT_TRUE(conn.execute("INSERT INTO journal_entries (date, memo) VALUES ('2026-01-01', 'remittance')"));
    EXPECT_TRUE(
        conn.execute("INSERT OR REPLACE INTO payroll_remittances (month, paid_date, amount_cents, "
                     "journal_entry_id) VALUES (?1, '2027-01-10', ?2, ?3)",
                     month, cents, conn.last_insert_rowid()));
  }
};

}  // namespace

TEST(T4Return, SlipsSummaryAndWarningsMatchTheYearWorkedByHand) {
  T4Books b;
  // Line 80 is 4192863; the opening counts 129200 as remitted before; these bring line 82 to 200 short.
  b.remitted("2026-05", 4'000'000);
  b.remitted("2026-12", 63463);  // paid in January, counted in the year it covers
  b.remitted("2025-12", 5555);
  b.remitted("2027-01", 7777);
  Json t = built(b, 2026);

  // The order of the slips is compared too: employees with posted runs come by last name, then Cy,
  // who has only an opening, although Comeau would sort before Strauss.
  Json slips = Json::array(
      {slip(b.ada, "AUCOIN", "ADA", "046454286", {300000, 10000, 0, 4890, 31000, 300000, 200000}, false, false,
            {10000, 0, 6846}),
       slip(b.bea, "BOUDREAU", "BEA", "130692544", {9'000'000, 423045, 41600, 112307, 2'800'100, 6'890'000, 8'500'000},
            false, false, {423045, 41600, 157230}),
       slip(b.emile, "STRAUSS", "ÉMILE", "000000000", {50000, 0, 0, 0, 2000, 0, 0}, true, true, {0, 0, 0}, false),
       // The opening's employer EI: (8000 × 14 + 5) div 10.
       slip(b.cy, "COMEAU", "CY", "193456787", {500000, 25000, 0, 8000, 60000, 500000, 500000}, false, false,
            {25000, 0, 11200})});
  EXPECT_EQ(t["slips"], slips);
  Json summary{{"year", 2026},
               {"employerName", "Maple Bakery Ltd."},
               {"payrollNumber", nullptr},
               {"line14IncomeCents", 9'850'000},
               {"line16CppCents", 458045},
               {"line16aCpp2Cents", 41600},
               {"line18EiCents", 125197},
               {"line19EmployerEiCents", 175276},
               {"line22TaxCents", 2'893'100},
               {"line27EmployerCppCents", 458045},
               {"line27aEmployerCpp2Cents", 41600},
               {"line80TotalDeductionsCents", 4'192'863},
               {"line82RemittedCents", 4'192'663},
               {"line84OverpaymentCents", 0},
               {"line86BalanceDueCents", 200},
               {"line88SlipCount", 4},
               {"dueDate", "2027-02-28"}};
  EXPECT_EQ(t["summary"], summary);
  // The whole list is compared, so its order matters and so does what is absent: being 200 cents
  // short brings no remittance warning. Names appear here as entered, not in capitals as on the
  // slip.
  Json warnings = Json::array(
      {no_payroll_number, "Émile Strauß has no SIN on file; box 12 will be all zeros. You must still file on time.",
       "Émile Strauß's home address is incomplete.",
       "1 draft pay run(s) dated 2026 aren't included. Post or delete them first.",
       "The T4s include pay from before you ran payroll here. Line 82 counts its deductions as already remitted, and "
       "the employer's share as matching CPP and 1.4 times EI; check these against your old payroll's 2026 records."});
  EXPECT_EQ(t["warnings"], warnings);

  const std::string short_of =
      "Remittances recorded for the year are less than the deductions on the T4s. Record "
      "any missing remittance payments, or pay the balance due.";
  const std::string over =
      "Remittances recorded for the year are more than the deductions on the T4s. Check the "
      "remittance amounts.";
  // One cent less in December makes the shortfall 201, the first amount past the tolerance of 200
  // that brings a warning.
  b.remitted("2026-12", 63462);
  t = built(b, 2026);
  EXPECT_EQ(t["summary"]["line86BalanceDueCents"], 201);
  EXPECT_EQ(t["warnings"].back(), short_of);
  b.remitted("2026-12", 63463 + 400);
  t = built(b, 2026);
  EXPECT_EQ(t["summary"]["line84OverpaymentCents"], 200);
  EXPECT_EQ(t["warnings"].size(), warnings.size());
  b.remitted("2026-12", 63463 + 401);
  t = built(b, 2026);
  EXPECT_EQ(t["summary"]["line84OverpaymentCents"], 201);
  EXPECT_EQ(t["summary"]["line86BalanceDueCents"], 0);
  EXPECT_EQ(t["warnings"].back(), over);

  // With a payroll number and no legal name the summary takes the company's own name.
  ASSERT_TRUE(b.conn.execute("UPDATE company_info SET legal_name = NULL, payroll_number = '123456789RP0001'"));
  t = built(b, 2026);
  EXPECT_EQ(t["summary"]["employerName"], "Maple Bakery");
  EXPECT_EQ(t["summary"]["payrollNumber"], "123456789RP0001");
  // Émile's missing SIN still gives a warning, so the list isn't empty and index 0 can be read.
  EXPECT_NE(t["warnings"][0], no_payroll_number);
}

TEST(T4Return, OtherYearsStandApartAndAYearWithoutTablesIsRefused) {
  T4Books b;
  Json t = built(b, 2027);
  // Stops the test if the count is wrong, because the next check reads the first slip by index.
  ASSERT_EQ(t["slips"].size(), 1u);
  EXPECT_EQ(t["slips"][0]["box14IncomeCents"], 777);
  // Ada's January run has 12 of EI and 17 of employer EI, together 29. Nothing is remitted for
  // 2027, so the same 29 is due.
  EXPECT_EQ(t["summary"]["line80TotalDeductionsCents"], 29);
  EXPECT_EQ(t["summary"]["line86BalanceDueCents"], 29);
  // The due date is the last day of the following February, and 2028 is a leap year.
  EXPECT_EQ(t["summary"]["dueDate"], "2028-02-29");
  EXPECT_EQ(t["warnings"], Json::array({no_payroll_number}));  // 29 cents short is within the tolerance
  // Fay's opening for 2025 is stored, yet the build must refuse the year because it has no rates.
  EXPECT_EQ(failure(t4::build(b.conn, 2025)), "Payroll rates for 2025 aren't in this version of Bexlor Accounting.");
  EXPECT_EQ(failure(t4::build(b.conn, 20260)), "Payroll rates for 20260 aren't in this version of Bexlor Accounting.");
}

TEST(T4Return, AnEmptyYearStillCountsItsRemittances) {
  Books b;
  ASSERT_TRUE(b.conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery')"));
  ASSERT_TRUE(b.conn.execute("INSERT INTO journal_entries (date) VALUES ('2026-02-10')"));
  // The insert names no columns, so the values must follow the table's own order. The final 1 is
  // the id of the journal entry above, which has to stay the first one in these books.
  ASSERT_TRUE(b.conn.execute("INSERT INTO payroll_remittances VALUES ('2026-01', '2026-02-10', 5000, 1)"));
  Json t = built(b, 2026);
  EXPECT_EQ(t["slips"], Json::array());
  EXPECT_EQ(t["summary"]["line88SlipCount"], 0);
  EXPECT_EQ(t["summary"]["line82RemittedCents"], 5000);
  EXPECT_EQ(t["summary"]["line84OverpaymentCents"], 5000);
  EXPECT_EQ(t["warnings"], Json::array({no_payroll_number,
                                        "Remittances recorded for the year are more than the deductions on the T4s. "
                                        "Check the remittance amounts."}));
}

TEST(T4Return, AgeRulesOfPensionableEarnings) {
  Books b;
  ASSERT_TRUE(b.conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery')"));
  auto old = run_books::hourly("Olive", "Ouellet");
  old.birth_date = "1956-06-15";  // 70 in June: CPP through June
  auto olive = b.add(old);
  auto young = run_books::hourly("Yan", "Young");
  // He turns 18 on the very day of the first pay. CPP starts the month after, so that pay isn't
  // pensionable and only July's 20000 is.
  young.birth_date = "2008-06-30";
  auto yan = b.add(young);
  // Without a birth date no age limit applies, and both pays count: 1000 + 20000 = 21000.
  auto undated = b.person("Noor", "Nadeau");
  // One pay falls in June and one in July, on either side of both age limits. The amounts differ
  // so that each possible box 26 (1000, 20000 or 21000) tells which pays were counted.
  for (auto [pay, gross] : {std::pair{"2026-06-30", 1000}, std::pair{"2026-07-03", 20000}})
    b.stored_run(pay, {{.employee_id = olive, .gross = gross},
                       {.employee_id = yan, .gross = gross},
                       {.employee_id = undated, .gross = gross}});
  Json t = built(b, 2026);
  ASSERT_EQ(t["slips"].size(), 3u);
  // The slips come by last name and not in the order the employees were added, and the indexes
  // below depend on that.
  EXPECT_EQ(t["slips"][0]["lastName"], "NADEAU");
  EXPECT_EQ(t["slips"][0]["box26PensionableCents"], 21000);
  EXPECT_EQ(t["slips"][1]["lastName"], "OUELLET");
  EXPECT_EQ(t["slips"][1]["box26PensionableCents"], 1000);
  EXPECT_EQ(t["slips"][2]["box26PensionableCents"], 20000);
  // Age limits only pensionable earnings here: Yan's June pay is missing from box 26 but still
  // insurable.
  EXPECT_EQ(t["slips"][2]["box24InsurableCents"], 21000);
}

TEST(T4Return, TotalsTooLargeAreRefused) {
  Books b;
  ASSERT_TRUE(b.conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Bakery')"));
  // Two employees are needed: each one's CPP fits in 64 bits, and only adding them up goes too
  // far.
  auto ada = b.person("Ada", "Aucoin");
  auto bo = b.person("Bo", "Boudreau");
  // This is 2^62, so two of them make 2^63, one more than the largest std::int64_t. The build must
  // report that as an error and not return a wrapped total.
  constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max() / 2 + 1;
  b.stored_run("2026-03-06",
               {{.employee_id = ada, .gross = 1, .cpp = big}, {.employee_id = bo, .gross = 1, .cpp = big}});
  EXPECT_EQ(failure(t4::build(b.conn, 2026)), "Amounts are too large.");
}
