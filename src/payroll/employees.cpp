/*
 * Checks, cleans and stores the employee records that payroll works from, and reads them back. A
 * write goes through save, which cleans its own copy of the record and binds the fields to either
 * the insert or the update; a read goes through get or list, which hand each selected row to
 * from_row. Both directions rest on one column order, so the select list, the placeholders of the
 * two writes, bind_fields and from_row have to change together when a column is added or moved.
 */
#include "payroll/employees.hpp"

#include <array>
#include <string_view>

#include "companies/details.hpp"
#include "db/connection.hpp"
#include "text/unicode.hpp"

namespace payroll::employees {
namespace {

// The nth name is read at index n - 1 by from_row and, id apart, is bound as ?(n - 1) in both
// writes: pay_rate_cents is the 17th name, read at index 16 and bound as ?16.
constexpr std::string_view columns =
    "id, first_name, last_name, sin, birth_date, hire_date, termination_date, address_line1, address_line2, city, "
    "postal_code, email, phone, province, pay_frequency, pay_type, pay_rate_cents, default_hours, "
    "federal_claim_cents, provincial_claim_cents, vacation_rate_bp, vacation_pay_mode, cpp_exempt, ei_exempt, "
    "dental_benefits_code, occupation, address_province, extra_tax_cents, held_cents, held_note";

constexpr std::string_view insert_sql =
    "INSERT INTO employees (first_name, last_name, sin, birth_date, hire_date, termination_date, address_line1, "
    "address_line2, city, postal_code, email, phone, province, pay_frequency, pay_type, pay_rate_cents, "
    "default_hours, federal_claim_cents, provincial_claim_cents, vacation_rate_bp, vacation_pay_mode, cpp_exempt, "
    "ei_exempt, dental_benefits_code, occupation, address_province, extra_tax_cents, held_cents, held_note) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
    "?23, ?24, ?25, ?26, ?27, ?28, ?29)";

// Numbers its fields as the insert does, so bind_fields serves both; the id comes last as ?30 to
// leave those numbers unshifted. Every field is overwritten, so the caller must pass the complete
// record, not just what changed.
constexpr std::string_view update_sql =
    "UPDATE employees SET first_name = ?1, last_name = ?2, sin = ?3, birth_date = ?4, hire_date = ?5, "
    "termination_date = ?6, address_line1 = ?7, address_line2 = ?8, city = ?9, postal_code = ?10, email = ?11, "
    "phone = ?12, province = ?13, pay_frequency = ?14, pay_type = ?15, pay_rate_cents = ?16, default_hours = ?17, "
    "federal_claim_cents = ?18, provincial_claim_cents = ?19, vacation_rate_bp = ?20, vacation_pay_mode = ?21, "
    "cpp_exempt = ?22, ei_exempt = ?23, dental_benefits_code = ?24, occupation = ?25, address_province = ?26, "
    "extra_tax_cents = ?27, held_cents = ?28, held_note = ?29 WHERE id = ?30";

constexpr std::string_view not_found = "Employee not found.";

// An exact, case-sensitive match. N must equal the number of words listed: a spare element would
// be an empty view, and an empty value would then match it.
template <std::size_t N>
bool one_of(const std::string& value, const std::array<std::string_view, N>& allowed) {
  for (auto word : allowed)
    if (value == word) return true;
  return false;
}

// The Luhn check of social insurance numbers: the second, fourth, sixth and eighth digits
// doubled (less 9 when above 9), and the sum of all nine a multiple of 10.
bool passes_luhn(const std::string& digits) {
  // Expects ASCII digits only, since each character is turned into a number by subtracting '0';
  // clean_sin checks that first.
  int sum = 0;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    int digit = digits[i] - '0';
    // Indexes start at 0, so the second, fourth, sixth and eighth digits sit at the odd ones. A 4
    // there counts as 8; an 8 doubles to 16 and counts as 7.
    if (i % 2 == 1) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return sum % 10 == 0;
}

// The SIN as stored: white space and hyphens dropped, nine ASCII digits passing the Luhn check.
// Upper-casing in compact_upper leaves digits and hyphens alone and turns nothing into one.
Result<std::optional<std::string>> clean_sin(const std::optional<std::string>& typed) {
  auto trimmed = companies::trimmed(typed);
  if (!trimmed) return std::optional<std::string>();
  std::string digits;
  for (char c : text::compact_upper(*trimmed))
    if (c != '-') digits.push_back(c);
  // The length has to be tested apart from the checksum: input of hyphens alone leaves an empty
  // string, whose sum of 0 would pass the Luhn check.
  bool nine_digits = digits.size() == 9;
  for (char c : digits)
    if (c < '0' || c > '9') nine_digits = false;
  // The message leaves out what was typed, because a SIN must not appear in messages.
  if (!nine_digits || !passes_luhn(digits))
    return invalid("That social insurance number isn't valid. Check for a typo.");
  return std::optional<std::string>(digits);
}

// The label opens the message, so one check serves all three dates. A failure of the database call
// is kept apart from a date that is merely invalid.
Status require_valid_date(db::Connection& conn, const std::string& date, std::string_view label) {
  BEX_ASSIGN(bool valid, db::is_valid_date(conn, date));
  if (!valid) return invalid(std::string(label) + ": enter a valid date.");
  return {};
}

std::optional<std::string> upper_trimmed(const std::optional<std::string>& typed) {
  auto trimmed = companies::trimmed(typed);
  if (!trimmed) return std::nullopt;
  return text::upper_full(*trimmed);
}

// The checks in the order their messages are reported, cleaning as they go.
Status clean(db::Connection& conn, Employee& e) {
  // Names are trimmed before the empty test, so a name of white space alone is refused. The record
  // is changed in place, and a failed check leaves it partly cleaned; save therefore works on a
  // copy.
  e.first_name = text::trim_white_space(e.first_name);
  e.last_name = text::trim_white_space(e.last_name);
  if (e.first_name.empty() || e.last_name.empty()) return invalid("First and last name are required.");

  BEX_ASSIGN(e.sin, clean_sin(e.sin));

  e.birth_date = companies::trimmed(e.birth_date);
  if (e.birth_date) BEX_TRY(require_valid_date(conn, *e.birth_date, "Birth date"));
  e.hire_date = text::trim_white_space(e.hire_date);
  BEX_TRY(require_valid_date(conn, e.hire_date, "Hire date"));
  e.termination_date = companies::trimmed(e.termination_date);
  if (e.termination_date) {
    BEX_TRY(require_valid_date(conn, *e.termination_date, "Last day"));
    // Valid YYYY-MM-DD dates sort as text in date order, so comparing the strings is enough, but
    // only after both have passed the date check. A last day equal to the hire date is accepted.
    if (*e.termination_date < e.hire_date) return invalid("The last day can't be before the hire date.");
  }

  // This province and the three choices below are compared as given, without trimming or
  // upper-casing, so "ns" is refused. The home province further down is cleaned but not held to
  // this list.
  if (!one_of(e.province, std::array<std::string_view, 4>{"NS", "NB", "PE", "NL"}))
    return invalid(
        "Payroll supports employees working in Nova Scotia, New Brunswick, Prince Edward Island, and "
        "Newfoundland and Labrador.");
  if (!one_of(e.pay_frequency, std::array<std::string_view, 4>{"weekly", "biweekly", "semimonthly", "monthly"}))
    return invalid("Choose a pay frequency.");
  if (!one_of(e.pay_type, std::array<std::string_view, 2>{"hourly", "salary"}))
    return invalid("Choose hourly or salary.");
  if (!one_of(e.vacation_pay_mode, std::array<std::string_view, 3>{"each_pay", "accrue", "time_off"}))
    return invalid("Choose how vacation pay is handled.");

  if (e.pay_rate_cents < 0 || e.default_hours < 0) return invalid("Pay rate and hours can't be negative.");
  // A claim that is absent skips the test and stays absent, which is different from a claim of 0.
  if ((e.federal_claim_cents && *e.federal_claim_cents < 0) ||
      (e.provincial_claim_cents && *e.provincial_claim_cents < 0))
    return invalid("TD1 claim amounts can't be negative.");
  if (e.extra_tax_cents < 0) return invalid("Extra tax per pay can't be negative.");
  if (e.held_cents < 0) return invalid("The amount to hold back each pay can't be negative.");
  if (e.dental_benefits_code < 1 || e.dental_benefits_code > 5)
    return invalid("Choose the dental coverage offered (T4 box 45).");
  // The rate is in basis points: 400 is 4% and 10000 is 100%, both ends being allowed.
  if (e.vacation_rate_bp && (*e.vacation_rate_bp < 0 || *e.vacation_rate_bp > 10000))
    return invalid("Vacation pay rate must be between 0% and 100%.");

  e.address_line1 = companies::trimmed(e.address_line1);
  e.address_line2 = companies::trimmed(e.address_line2);
  e.city = companies::trimmed(e.city);
  e.email = companies::trimmed(e.email);
  e.phone = companies::trimmed(e.phone);
  e.occupation = companies::trimmed(e.occupation);
  e.postal_code = upper_trimmed(e.postal_code);
  e.address_province = upper_trimmed(e.address_province);
  // A note is kept only while an amount is held back; setting the amount to 0 also clears the
  // note.
  e.held_note = e.held_cents == 0 ? std::string() : text::trim_white_space(e.held_note);
  return {};
}

// The 29 stored fields as ?1 to ?29, in column order.
Status bind_fields(db::Statement& stmt, const Employee& e) {
  // The argument order decides the placeholder numbers. Two text fields swapped here would still
  // bind and would be stored in each other's columns.
  return stmt.bind_all(e.first_name, e.last_name, e.sin, e.birth_date, e.hire_date, e.termination_date, e.address_line1,
                       e.address_line2, e.city, e.postal_code, e.email, e.phone, e.province, e.pay_frequency,
                       e.pay_type, e.pay_rate_cents, e.default_hours, e.federal_claim_cents, e.provincial_claim_cents,
                       e.vacation_rate_bp, e.vacation_pay_mode, e.cpp_exempt, e.ei_exempt, e.dental_benefits_code,
                       e.occupation, e.address_province, e.extra_tax_cents, e.held_cents, e.held_note);
}

// Reads columns by position, refusing a value of the wrong type.
class Columns {
public:
  explicit Columns(const db::Statement& row) : row_(row) {}

  // The out type must be std::string, std::int64_t, bool or an optional of one of these, matching
  // the take overloads. NULL is accepted only for an optional; for a plain field it is a wrong
  // type.
  template <class T>
  Columns& read(T& out) {
    int col = next_++;
    // After the first mismatch the remaining reads do nothing, so a chain of reads can run to its
    // end and the first error is the one reported.
    if (!status_) return *this;
    int type = sqlite3_column_type(row_.handle(), col);
    if constexpr (is_optional<T>::value) {
      if (type == SQLITE_NULL) {
        out = std::nullopt;
        return *this;
      }
      typename T::value_type value{};
      if (take(col, type, value)) out = std::move(value);
    } else {
      take(col, type, out);
    }
    return *this;
  }

  // Must be checked before the record is used, since fields from the failed column onward are left
  // unset.
  Status done() const { return status_; }

private:
  template <class T>
  struct is_optional : std::false_type {};
  template <class T>
  struct is_optional<std::optional<T>> : std::true_type {};

  bool take(int col, int type, std::string& out) {
    if (type != SQLITE_TEXT) return wrong_type(col);
    out = row_.text(col);
    return true;
  }
  bool take(int col, int type, std::int64_t& out) {
    if (type != SQLITE_INTEGER) return wrong_type(col);
    out = row_.int64(col);
    return true;
  }
  bool take(int col, int type, bool& out) {
    if (type != SQLITE_INTEGER) return wrong_type(col);
    out = row_.boolean(col);
    return true;
  }
  bool wrong_type(int col) {
    // Names the column by index and name but not its value, which could be a SIN.
    status_ = fail(
        Error::database("Invalid column type at index: " + std::to_string(col) + ", name: " + row_.column_name(col)));
    return false;
  }

  const db::Statement& row_;
  int next_ = 0;
  Status status_;
};

}  // namespace

Result<Employee> from_row(const db::Statement& row) {
  Employee e;
  // The id is read into a plain integer so that a NULL id is refused, which reading into the
  // optional member would let through.
  std::int64_t id = 0;
  Columns c(row);
  c.read(id).read(e.first_name).read(e.last_name).read(e.sin).read(e.birth_date).read(e.hire_date);
  c.read(e.termination_date).read(e.address_line1).read(e.address_line2).read(e.city).read(e.postal_code);
  c.read(e.email).read(e.phone).read(e.province).read(e.pay_frequency).read(e.pay_type).read(e.pay_rate_cents);
  c.read(e.default_hours).read(e.federal_claim_cents).read(e.provincial_claim_cents).read(e.vacation_rate_bp);
  c.read(e.vacation_pay_mode).read(e.cpp_exempt).read(e.ei_exempt).read(e.dental_benefits_code).read(e.occupation);
  c.read(e.address_province).read(e.extra_tax_cents).read(e.held_cents).read(e.held_note);
  BEX_TRY(c.done());
  e.id = id;
  return e;
}

Result<std::int64_t> save(db::Connection& conn, Employee employee) {
  BEX_TRY(clean(conn, employee));
  if (employee.id) {
    BEX_ASSIGN(auto stmt, conn.prepare(update_sql));
    BEX_TRY(bind_fields(stmt, employee));
    BEX_TRY(stmt.bind(30, *employee.id));
    BEX_TRY(stmt.run());
    // SQLite counts the rows an update matches even when the new values equal the old ones, so 0
    // means that no employee has this id.
    if (conn.changes() == 0) return invalid(not_found);
    return *employee.id;
  }
  BEX_ASSIGN(auto stmt, conn.prepare(insert_sql));
  BEX_TRY(bind_fields(stmt, employee));
  BEX_TRY(stmt.run());
  return conn.last_insert_rowid();
}

Result<Employee> get(db::Connection& conn, std::int64_t id) {
  BEX_ASSIGN(auto stmt, conn.query("SELECT " + std::string(columns) + " FROM employees WHERE id = ?1", id));
  BEX_ASSIGN(bool found, stmt.step());
  if (!found) return invalid(not_found);
  return from_row(stmt);
}

Result<std::vector<Employee>> list(db::Connection& conn) {
  // The first sort key is 0 without a termination date and 1 with one. It looks only at whether a
  // date is present, so someone whose last day is still ahead is already listed among the former
  // employees.
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT " + std::string(columns) +
                                     " FROM employees ORDER BY termination_date IS NOT NULL, last_name, first_name"));
  std::vector<Employee> out;
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) return out;
    // One unreadable row fails the whole list instead of being left out of it.
    BEX_ASSIGN(auto employee, from_row(stmt));
    out.push_back(std::move(employee));
  }
}

}  // namespace payroll::employees
