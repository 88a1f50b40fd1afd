// The Vendor Contact List, Unpaid Bills and employee list readers, with the phone and address
// tidying they share.
#include <unordered_set>

#include "quickbooks/reports.hpp"
#include "text/unicode.hpp"

namespace quickbooks::reports {
namespace {

using sheet::ColumnWanted;

// The enumerators index the column positions found for vendor_columns(), so the two lists must
// keep the same order and length. An entry added to one and not the other would make later fields
// read a neighbouring column.
enum VendorColumn {
  v_vendor,
  v_company,
  v_contact,
  v_email,
  v_phone,
  v_address,
  v_city,
  v_province,
  v_postal,
  v_account_number,
  v_tax_number,
  v_terms,
  v_notes
};

// Header cells are compared for equality after sheet::norm, so a new spelling has to be written in
// its normalised form. No entry is marked required, because a vendor name may come from either of
// two columns; vendors() checks for that itself.
const std::vector<ColumnWanted>& vendor_columns() {
  static const std::vector<ColumnWanted> wanted = {
      {{"vendor", "vendor name", "display name", "supplier", "name"}},
      {{"company", "company name"}},
      {{"full name", "contact", "contact name"}},
      {{"email", "e-mail", "email address"}},
      {{"phone numbers", "phone", "phone number", "telephone"}},
      {{"billing address", "address", "street address", "street", "address line 1"}},
      {{"city", "town", "city/town"}},
      {{"province", "state", "province/state", "state/province", "region"}},
      {{"postal code", "zip", "postal", "zip code", "postal/zip code", "zip/postal code"}},
      {{"account #", "account no.", "account number", "acct #"}},
      {{"business id no.", "business id", "business number", "tax id", "gst/hst number", "tax reg. no."}},
      {{"terms"}},
      {{"notes", "note"}},
  };
  return wanted;
}

// Positions in bill_columns(), in the same order. b_date and b_open_balance are the two that a
// header row must have.
enum BillColumn { b_date, b_open_balance, b_vendor, b_type, b_number, b_due_date };

// The entries marked true are required, so find_header passes over a row that lacks a date or an
// open balance header. The other columns may be missing and then read as empty cells.
const std::vector<ColumnWanted>& bill_columns() {
  static const std::vector<ColumnWanted> wanted = {
      {{"date", "txn date", "transaction date"}, true},  {{"open balance", "balance", "open bal"}, true},
      {{"vendor", "vendor name", "name", "supplier"}},   {{"transaction type", "type", "txn type"}},
      {{"num", "no.", "number", "bill no.", "ref no."}}, {{"due date"}},
  };
  return wanted;
}

// Positions in employee_columns(); the order here and there must match.
enum EmployeeColumn {
  e_employee,
  e_first,
  e_last,
  e_email,
  e_phone,
  e_address,
  e_city,
  e_province,
  e_postal,
  e_hire,
  e_birth,
  e_status
};

// Nothing is marked required, since a name may come whole in one column or split over two.
// employees() tests for one of those combinations after the header is found.
const std::vector<ColumnWanted>& employee_columns() {
  static const std::vector<ColumnWanted> wanted = {
      {{"employee", "name", "full name", "employee name", "display name"}},
      {{"first name", "given name"}},
      {{"last name", "family name", "surname"}},
      {{"email", "e-mail", "email address"}},
      {{"phone", "phone numbers", "phone number", "mobile", "home phone"}},
      {{"address", "billing address", "street address", "home address", "street"}},
      {{"city", "town"}},
      {{"province", "state", "province/state"}},
      {{"postal code", "zip", "postal", "zip code"}},
      {{"hire date", "start date", "date hired", "hired"}},
      {{"birth date", "date of birth", "birthday", "birthdate"}},
      {{"status"}},
  };
  return wanted;
}

// The cells of one data row by column.
struct Cells {
  // Both members are references, so a Cells must not outlive the row or the header it was built
  // from. The readers build a new one for each data row.
  const sheet::Row& row;
  const std::vector<std::optional<std::size_t>>& columns;
  // The column is one of the enumerators above and isn't range-checked here. A column missing from
  // the header, or a row too short to reach it, gives an empty string through sheet::at.
  const std::string& raw(int column) const { return sheet::at(row, columns[column]); }
  std::string trimmed(int column) const { return text::trim_white_space(raw(column)); }
  // A blank cell becomes an absent value, so later tests such as !v.city treat a missing column
  // and a blank cell alike.
  std::optional<std::string> value(int column) const {
    std::string t = trimmed(column);
    if (t.empty()) return std::nullopt;
    return t;
  }
};

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Days until payment from a terms text, decided by the first digit run that fits in 64 bits. "Net
// 45" gives 45, "Due on receipt" gives 0, and "Net 400" falls back to 30 because it exceeds 365.
// Blank text and text without a usable number also give 30.
std::int64_t terms_days(const std::string& cell) {
  if (cell.empty()) return 30;
  std::string n = sheet::norm(cell);
  if (n.find("receipt") != std::string::npos) return 0;
  for (std::size_t i = 0; i < n.size();) {
    if (!is_ascii_digit(n[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n.size() && is_ascii_digit(n[end])) ++end;
    // A run too long for 64 bits is passed over.
    if (end - i <= 18 || (end - i == 19 && n.compare(i, 19, "9223372036854775807") <= 0)) {
      std::int64_t days = std::stoll(n.substr(i, end - i));
      return days <= 365 ? days : 30;
    }
    i = end;
  }
  return 30;
}

// Keeps the part before the first space, comma or semicolon of a cell that may list several
// addresses. When there is no separator, find_first_of gives npos and substr keeps the whole text.
// A cell that starts with a comma or semicolon yields none.
std::optional<std::string> first_email(const std::string& cell) {
  std::string email = text::trim_white_space(cell);
  email = email.substr(0, email.find_first_of(" ,;"));
  if (email.empty()) return std::nullopt;
  return email;
}

std::vector<std::string_view> split_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The loop runs one step past the end so that the last piece is pushed too. Empty pieces are
  // kept: "1//2" gives three.
  for (std::size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == '/' || text[i] == '-' || text[i] == '.') {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  return pieces;
}

// Tells whether swapping day and month would change the date: "03/04/2025" counts, "05/05/2025"
// does not. The length test on the first piece leaves out year-first dates such as "2025-03-04".
// Values above 12 aren't looked at here, so the caller combines this with order.undecided.
bool ambiguous_date_cell(const std::string& cell) {
  auto pieces = split_pieces(cell);
  return pieces.size() == 3 && pieces[0].size() <= 2 && pieces[0] != pieces[1];
}

bool inactive_status(const std::string& status) {
  if (text::trim_white_space(status).empty()) return false;
  std::string n = sheet::norm(status);
  return n == "terminated" || n == "inactive" || n == "released";
}

}  // namespace

// Returns the first stretch of phone characters that holds at least seven digits. A digit, "+" or
// "(" can start a run; spaces, ")", "-" and "." only continue one. Another character ends the run,
// so for "Tel: (416) 555-0100 ext 5" the "e" closes it and "(416) 555-0100" is returned.
std::optional<std::string> first_phone(std::string_view text) {
  std::string run;
  // Closes the current run: strips trailing punctuation left by what followed the number, empties
  // the run for the next candidate, then counts digits. A closing ")" is kept, as it may belong to
  // the number.
  auto finish = [&]() -> std::optional<std::string> {
    std::string t = text::trim_white_space(run);
    while (!t.empty() && (t.back() == '(' || t.back() == '-' || t.back() == '.')) t.pop_back();
    t = text::trim_white_space(t);
    run.clear();
    int digits = 0;
    for (char c : t) digits += is_ascii_digit(c);
    if (digits >= 7) return t;
    return std::nullopt;
  };
  std::string scanned(text);
  // The added semicolon is not a phone character, so a number at the very end of the text is also
  // closed and tested inside the loop.
  scanned.push_back(';');
  for (char c : scanned) {
    if (is_ascii_digit(c) || c == '+' || c == '(') {
      run.push_back(c);
    } else if (c == ' ' || c == ')' || c == '-' || c == '.') {
      if (!run.empty()) run.push_back(c);
    } else if (auto phone = finish()) {
      return phone;
    }
  }
  return std::nullopt;
}

// Splits a one-line address into street, city, province and postal code. The arguments stay
// untouched unless at least three comma parts remain and the last one starts with a known province
// code. "a, b, c, ON X1X 1X1, Canada" gives street "a, b", city "c", province "ON" and postal code
// "X1X 1X1".
void split_address(std::optional<std::string>& address_line1, std::optional<std::string>& city,
                   std::optional<std::string>& province, std::optional<std::string>& postal_code) {
  if (!address_line1) return;
  std::vector<std::string> parts;
  std::string_view line = *address_line1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i)
    if (i == line.size() || line[i] == ',') {
      if (auto part = text::trim_white_space(line.substr(start, i - start)); !part.empty()) parts.push_back(part);
      start = i + 1;
    }
  // The country has to go first, because the province is looked for in the last part and the parts
  // are counted afterwards.
  if (!parts.empty() && sheet::norm(parts.back()) == "canada") parts.pop_back();
  if (parts.size() < 3) return;
  std::vector<std::string> words;
  std::string collapsed = text::collapse_white_space(parts.back());
  for (std::size_t from = 0, i = 0; i <= collapsed.size(); ++i)
    if (i == collapsed.size() || collapsed[i] == ' ') {
      if (i > from) words.push_back(collapsed.substr(from, i - from));
      from = i + 1;
    }
  if (words.empty()) return;
  std::string code = text::upper_full(words[0]);
  static const std::unordered_set<std::string> codes = {"AB", "BC", "MB", "NB", "NL", "NS", "NT",
                                                        "NU", "ON", "PE", "QC", "SK", "YT"};
  // Nothing has been written before this test, so an address in another form stays whole in
  // address_line1.
  if (!codes.contains(code)) return;
  // A province or postal code from its own column wins over the one in the address. The city is
  // assigned without such a test; both callers come here only when it is absent.
  if (!province) province = code;
  if (!postal_code && words.size() > 1) {
    std::string postal;
    for (std::size_t i = 1; i < words.size(); ++i) postal += (i > 1 ? " " : "") + words[i];
    postal_code = postal;
  }
  city = parts[parts.size() - 2];
  std::string street;
  // Everything before the city is joined again, so a unit number with its own comma stays in the
  // street.
  for (std::size_t i = 0; i + 2 < parts.size(); ++i) street += (i > 0 ? ", " : "") + parts[i];
  address_line1 = street;
}

Result<Vendors> vendors(const sheet::Rows& rows) {
  auto header = sheet::find_header(rows, vendor_columns());
  if (!header || (!header->columns[v_vendor] && !header->columns[v_company]))
    return fail(wrong_report("Vendor Contact List", "it needs a Vendor column"));
  Vendors out;
  // Normalised names already taken. A later row with the same normalised name is dropped, so the
  // first row's details are the ones kept.
  std::unordered_set<std::string> seen;
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    Cells cells{rows[r], header->columns};
    std::string name = cells.trimmed(v_vendor);
    if (name.empty()) name = cells.trimmed(v_company);
    // The order matters: blank names and totals are turned away before insert, so they never enter
    // the set.
    if (name.empty() || is_total(name) || !seen.insert(sheet::norm(name)).second) continue;
    VendorRow v;
    v.name = std::move(name);
    v.contact_name = cells.value(v_contact);
    v.email = first_email(cells.raw(v_email));
    v.phone = first_phone(cells.trimmed(v_phone));
    v.address_line1 = cells.value(v_address);
    v.city = cells.value(v_city);
    v.province = cells.value(v_province);
    v.postal_code = cells.value(v_postal);
    v.account_number = cells.value(v_account_number);
    v.tax_number = cells.value(v_tax_number);
    v.terms_days = terms_days(cells.raw(v_terms));
    v.notes = cells.value(v_notes);
    if (!v.city) split_address(v.address_line1, v.city, v.province, v.postal_code);
    out.vendors.push_back(std::move(v));
  }
  if (out.vendors.empty()) return fail(wrong_report("Vendor Contact List", "no vendors were found in it"));
  return out;
}

// Reads bills from either a flat list with a vendor column or a list grouped under vendor rows. A
// first pass gathers the dates to settle the day/month order, and a second reads the rows with it.
// A report without open bills gives an empty list, not a failure.
Result<UnpaidBills> unpaid_bills(const sheet::Rows& rows) {
  auto header = sheet::find_header(rows, bill_columns());
  if (!header) return fail(wrong_report("Unpaid Bills", "it needs Date and Open Balance columns"));
  // These are views into the cells of rows, which outlive them. Due dates are included because one
  // value above 12 in either column can settle the order for both.
  std::vector<std::string_view> date_cells;
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    date_cells.push_back(sheet::at(rows[r], header->columns[b_date]));
    date_cells.push_back(sheet::at(rows[r], header->columns[b_due_date]));
  }
  auto order = sheet::date_order(date_cells);
  UnpaidBills out;
  std::string current_vendor;
  bool ambiguous = false;
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    Cells cells{rows[r], header->columns};
    auto bill_date = sheet::date(cells.raw(b_date), order.month_first);
    // A row without a readable date is no bill. Its first cell, unless blank or a total, becomes
    // the vendor for the dated rows below that name none themselves.
    if (!bill_date) {
      const std::string first = rows[r].empty() ? std::string() : rows[r][0];
      if (!first.empty() && !is_total(first)) current_vendor = first;
      continue;
    }
    std::string vendor = cells.trimmed(b_vendor);
    if (vendor.empty()) vendor = current_vendor;
    auto amount = sheet::amount(cells.raw(b_open_balance));
    // Settled or unreadable amounts are dropped before the vendor check, so such a row can't fail
    // the whole report.
    if (!amount || *amount == 0) continue;
    if (vendor.empty()) return invalid("A bill dated " + *bill_date + " in the Unpaid Bills report has no vendor.");
    std::int64_t cents = *amount;
    // Credits must reduce what is owed. The sign is turned only when positive, so a credit
    // exported as a negative amount isn't flipped back.
    if (sheet::norm(cells.raw(b_type)).find("credit") != std::string::npos && cents > 0) cents = -cents;
    auto due = sheet::date(cells.raw(b_due_date), order.month_first);
    // The dates are YYYY-MM-DD text, so comparing them as strings compares them in time. A missing
    // due date, or one before the bill date, becomes the bill date.
    if (!due || *due < *bill_date) due = bill_date;
    out.bills.push_back({std::move(vendor), cells.value(b_number), *bill_date, *due, cents});
    if (ambiguous_date_cell(cells.raw(b_date))) ambiguous = true;
  }
  // The note needs both conditions: a kept bill whose date could be swapped, and no clear evidence
  // in the report for one order.
  if (ambiguous && order.undecided)
    out.notes.push_back(
        "The Unpaid Bills dates could be read either way (such as 03/04/2025); they were read as day/month/year.");
  return out;
}

Result<Employees> employees(const sheet::Rows& rows) {
  auto header = sheet::find_header(rows, employee_columns());
  // The pointer is null when no header was found; the test below checks header first, so it is not
  // dereferenced then.
  const auto* columns = header ? &header->columns : nullptr;
  if (!header || (!(*columns)[e_employee] && !((*columns)[e_first] && (*columns)[e_last])))
    return fail(wrong_report("Employee list", "it needs an Employee or First and Last Name column"));
  std::vector<std::string_view> date_cells;
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    date_cells.push_back(sheet::at(rows[r], header->columns[e_hire]));
    date_cells.push_back(sheet::at(rows[r], header->columns[e_birth]));
  }
  bool month_first = sheet::date_order(date_cells).month_first;
  Employees out;
  std::int64_t left_out = 0;
  for (std::size_t r = header->row + 1; r < rows.size(); ++r) {
    Cells cells{rows[r], header->columns};
    std::string first = cells.trimmed(e_first), last = cells.trimmed(e_last);
    // The whole-name column is used when either separate part is blank, and then replaces both
    // parts.
    if (first.empty() || last.empty()) {
      std::string whole = cells.trimmed(e_employee);
      if (whole.empty() || is_total(whole)) continue;
      if (auto comma = whole.find(','); comma != std::string::npos) {
        last = text::trim_white_space(std::string_view(whole).substr(0, comma));
        first = text::trim_white_space(std::string_view(whole).substr(comma + 1));
      } else if (auto space = whole.rfind(' '); space != std::string::npos) {
        first = text::trim_white_space(std::string_view(whole).substr(0, space));
        last = text::trim_white_space(std::string_view(whole).substr(space + 1));
      } else {
        // A single word leaves the first name empty, so the next test skips the row.
        first.clear();
        last = whole;
      }
    }
    if (first.empty() || last.empty()) continue;
    // Tested after the name checks, so blank rows and totals don't add to the number reported in
    // the note.
    if (inactive_status(cells.raw(e_status))) {
      ++left_out;
      continue;
    }
    EmployeeRow e;
    e.first_name = std::move(first);
    e.last_name = std::move(last);
    e.address_line1 = cells.value(e_address);
    e.city = cells.value(e_city);
    e.province = cells.value(e_province);
    e.postal_code = cells.value(e_postal);
    if (!e.city) split_address(e.address_line1, e.city, e.province, e.postal_code);
    e.email = cells.value(e_email);
    e.phone = first_phone(cells.trimmed(e_phone));
    e.hire_date = sheet::date(cells.raw(e_hire), month_first);
    e.birth_date = sheet::date(cells.raw(e_birth), month_first);
    out.employees.push_back(std::move(e));
  }
  if (left_out > 0)
    out.notes.push_back(std::to_string(left_out) + " inactive employee(s) in the employee list were left out.");
  return out;
}

}  // namespace quickbooks::reports
