/*
 * Covers the employee record from save to get and list, each test on its own temporary database.
 * Saving cleans the texts, then applies its checks in a fixed order and stops at the first
 * failure, so a refused record writes nothing. A record without an id is inserted, and one with an
 * id replaces that row or fails if there is none. Tests start from one valid record and change
 * only what they are about.
 */
#include <gtest/gtest.h>

#include <functional>

#include "db/connection.hpp"
#include "payroll/employees.hpp"
#include "support/temp_dir.hpp"

using payroll::Employee;
namespace employees = payroll::employees;

namespace {

// Members are destroyed in reverse order, so the connection closes before the directory holding
// its file goes away. Keep dir declared first.
struct Books {
  testing_support::TempDir dir;
  db::Connection conn;

  Books() {
    auto opened = db::open(dir / "company.sqlite");
    EXPECT_TRUE(opened) << opened.error().message();
    conn = std::move(*opened);
  }
  std::int64_t rows() { return *conn.query_int64("SELECT count(*) FROM employees"); }
};

// Passes each check as it stands, so a refusal in a test comes from the fields that test changes.
// No id is set, which makes saving it an insert.
Employee valid_employee() {
  Employee e;
  e.first_name = "Ada";
  e.last_name = "MacLeod";
  e.hire_date = "2026-01-05";
  e.province = "NS";
  e.pay_frequency = "biweekly";
  e.pay_type = "hourly";
  e.pay_rate_cents = 2250;
  e.default_hours = 8000;
  e.vacation_pay_mode = "each_pay";
  return e;
}

// Turns a wrongly accepted save into the text "saved", which then fails the comparison with the
// expected message instead of hiding the mistake.
std::string failure(const Result<std::int64_t>& got) { return got ? "saved" : got.error().message(); }

}  // namespace

TEST(Employees, SaveCleansTheRecordAndGetReadsItBack) {
  Books books;
  Employee e = valid_employee();
  e.first_name = "  Ada\u00a0";
  e.sin = " 046-454-286 ";
  e.birth_date = " 1990-04-01 ";
  e.termination_date = "2026-01-05";  // the hire date itself is accepted
  e.address_line1 = "  12 Spring Garden Rd ";
  e.address_line2 = "   ";
  e.city = "Halifax";
  e.postal_code = "  b3h 1a1 ";
  // Upper-casing turns ß into SS, so the stored text can have more characters than the typed one.
  e.address_province = " straße ";
  e.email = "";
  e.occupation = " Baker ";
  // A claim of zero is a real value and must come back as 0, while the provincial claim left unset
  // comes back as no value.
  e.federal_claim_cents = 0;
  // The rate is in basis points, so 10000 is 100%, the highest rate accepted.
  e.vacation_rate_bp = 10000;
  e.held_cents = 5000;
  e.held_note = "  Savings plan  ";
  e.dental_benefits_code = 5;
  e.cpp_exempt = true;
  auto id = employees::save(books.conn, e);
  ASSERT_TRUE(id) << id.error().message();

  auto got = employees::get(books.conn, *id);
  ASSERT_TRUE(got) << got.error().message();
  EXPECT_EQ(got->id, *id);
  EXPECT_EQ(got->first_name, "Ada");
  EXPECT_EQ(got->sin, "046454286");
  EXPECT_EQ(got->birth_date, "1990-04-01");
  EXPECT_EQ(got->termination_date, "2026-01-05");
  EXPECT_EQ(got->address_line1, "12 Spring Garden Rd");
  EXPECT_EQ(got->address_line2, std::nullopt);
  EXPECT_EQ(got->postal_code, "B3H 1A1");
  EXPECT_EQ(got->address_province, "STRASSE");
  EXPECT_EQ(got->email, std::nullopt);
  EXPECT_EQ(got->occupation, "Baker");
  EXPECT_EQ(got->federal_claim_cents, 0);
  EXPECT_EQ(got->provincial_claim_cents, std::nullopt);
  EXPECT_EQ(got->vacation_rate_bp, 10000);
  EXPECT_EQ(got->held_note, "Savings plan");
  EXPECT_EQ(got->dental_benefits_code, 5);
  EXPECT_TRUE(got->cpp_exempt);
  EXPECT_FALSE(got->ei_exempt);

  // A later save replaces every field; with nothing held, the note is dropped.
  got->held_cents = 0;
  // Spaces only count as no SIN, so this clears the stored number instead of failing its check.
  got->sin = "   ";
  got->province = "NL";
  ASSERT_EQ(employees::save(books.conn, *got).value(), *id);
  auto again = employees::get(books.conn, *id).value();
  EXPECT_EQ(again.held_note, "");
  EXPECT_EQ(again.sin, std::nullopt);
  EXPECT_EQ(again.province, "NL");
  // The second save updated the existing row; an insert would have left two.
  EXPECT_EQ(books.rows(), 1);
}

TEST(Employees, EachCheckRefusesInItsOrderAndWritesNothing) {
  struct Case {
    const char* message;
    std::function<void(Employee&)> spoil;
  };
  // Each case also breaks every later rule, so only the order can pick its message; the later
  // rules are broken first, so that on a shared field the earlier case's value stands.
  const Case cases[] = {
      {"First and last name are required.", [](Employee& e) { e.last_name = " \t "; }},
      {"That social insurance number isn't valid. Check for a typo.", [](Employee& e) { e.sin = "046 454 287"; }},
      {"Birth date: enter a valid date.", [](Employee& e) { e.birth_date = "1990-02-30"; }},
      {"Hire date: enter a valid date.", [](Employee& e) { e.hire_date = ""; }},
      {"Last day: enter a valid date.", [](Employee& e) { e.termination_date = "2026-2-3"; }},
      {"The last day can't be before the hire date.", [](Employee& e) { e.termination_date = "2026-01-04"; }},
      {"Payroll supports employees working in Nova Scotia, New Brunswick, Prince Edward Island, and Newfoundland "
       "and Labrador.",
       [](Employee& e) { e.province = "ns"; }},
      {"Choose a pay frequency.", [](Employee& e) { e.pay_frequency = "Weekly"; }},
      {"Choose hourly or salary.", [](Employee& e) { e.pay_type = "daily"; }},
      {"Choose how vacation pay is handled.", [](Employee& e) { e.vacation_pay_mode = "never"; }},
      {"Pay rate and hours can't be negative.", [](Employee& e) { e.default_hours = -1; }},
      {"TD1 claim amounts can't be negative.", [](Employee& e) { e.provincial_claim_cents = -1; }},
      {"Extra tax per pay can't be negative.", [](Employee& e) { e.extra_tax_cents = -1; }},
      {"The amount to hold back each pay can't be negative.", [](Employee& e) { e.held_cents = -1; }},
      {"Choose the dental coverage offered (T4 box 45).", [](Employee& e) { e.dental_benefits_code = 6; }},
      {"Vacation pay rate must be between 0% and 100%.", [](Employee& e) { e.vacation_rate_bp = 10001; }},
  };
  Books books;
  // With first at 4, the loop below breaks rules 15 down to 4. Rule 5 sets the last day to
  // 2026-01-04, then rule 4 overwrites it with the malformed 2026-2-3, so the date format message
  // is due. Rules 0 to 3 are left intact.
  for (std::size_t first = 0; first < std::size(cases); ++first) {
    Employee e = valid_employee();
    // The index is compared before it's decremented, so the body sees the last case first and
    // still reaches case 0 although the type is unsigned.
    for (std::size_t i = std::size(cases); i-- > first;) cases[i].spoil(e);
    EXPECT_EQ(failure(employees::save(books.conn, e)), cases[first].message);
  }
  EXPECT_EQ(books.rows(), 0);
}

TEST(Employees, SinIsNineDigitsThatPassTheLuhnCheck) {
  Books books;
  struct Case {
    const char* typed;
    std::optional<std::string> stored;  // none with valid: no SIN
    bool valid;
  };
  // The Luhn check doubles every second digit, takes 9 off results above 9 and needs a sum
  // divisible by 10. For 046454286 that is 0+8+6+8+5+8+2+7+6 = 50; ending in 7 instead gives 51
  // and is refused. Spaces, Unicode ones included, and hyphens are dropped first, but dots are
  // not. A blank entry means no SIN, whereas hyphens alone are an invalid one.
  const Case cases[] = {
      {"046454286", "046454286", true},
      {"046 454 286", "046454286", true},
      {"046-454-286", "046454286", true},
      {"\u2003046\u00a0454-286\t", "046454286", true},
      {"130692544", "130692544", true},
      {"   ", std::nullopt, true},
      {"", std::nullopt, true},
      {"---", std::nullopt, false},
      {"04645428", std::nullopt, false},
      {"0464542860", std::nullopt, false},
      {"046.454.286", std::nullopt, false},
      {"046454287", std::nullopt, false},
      {"04645428６", std::nullopt, false},  // a full-width digit is no ASCII digit
  };
  for (const auto& c : cases) {
    Employee e = valid_employee();
    e.sin = c.typed;
    auto id = employees::save(books.conn, e);
    if (!c.valid) {
      EXPECT_EQ(failure(id), "That social insurance number isn't valid. Check for a typo.") << c.typed;
      continue;
    }
    ASSERT_TRUE(id) << c.typed << ": " << id.error().message();
    EXPECT_EQ(employees::get(books.conn, *id)->sin, c.stored) << c.typed;
  }
}

TEST(Employees, ListPutsCurrentEmployeesFirstInByteOrder) {
  Books books;
  // The lambda must return void, because ASSERT_TRUE leaves the function with a plain return.
  auto add = [&](const char* first, const char* last, std::optional<std::string> last_day) {
    Employee e = valid_employee();
    e.first_name = first;
    e.last_name = last;
    e.termination_date = std::move(last_day);
    ASSERT_TRUE(employees::save(books.conn, e));
  };
  add("Zoe", "smith", std::nullopt);
  add("Al", "Adams", "2026-03-01");
  add("Bea", "Smith", std::nullopt);
  add("Ann", "Smith", std::nullopt);
  add("Eve", "Émond", std::nullopt);
  std::vector<std::string> names;
  auto listed = employees::list(books.conn);
  ASSERT_TRUE(listed) << listed.error().message();
  for (const auto& e : *listed) names.push_back(e.first_name + " " + e.last_name);
  // Last names compare byte by byte in UTF-8: "S" comes before "s", and both come before the first
  // byte of "É". Equal last names fall back to the first name, which puts Ann before Bea. Adams
  // would sort first but has a last day, so he follows those without one.
  EXPECT_EQ(names, (std::vector<std::string>{"Ann Smith", "Bea Smith", "Zoe smith", "Eve Émond", "Al Adams"}));
}

TEST(Employees, AnIdWithNoRowIsNotFound) {
  Books books;
  Employee e = valid_employee();
  // An id that matches no row must not be inserted under that number, so the save is refused and
  // the table stays empty.
  e.id = 42;
  EXPECT_EQ(failure(employees::save(books.conn, e)), "Employee not found.");
  EXPECT_EQ(books.rows(), 0);
  auto got = employees::get(books.conn, 42);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "Employee not found.");
}

TEST(Employees, ARowOfTheWrongTypeIsADatabaseError) {
  Books books;
  auto id = employees::save(books.conn, valid_employee()).value();
  // SQLite keeps text that it can't convert even in a numeric column, so a row can hold a word
  // where a number belongs. Reading it must fail as a database error, not pass as zero hours.
  ASSERT_TRUE(books.conn.execute("UPDATE employees SET default_hours = 'eighty' WHERE id = ?1", id));
  auto got = employees::get(books.conn, id);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind(), Error::Kind::Database);
}
