/*
 * Makes small Wave exports whose contents the tests know to the cent. Rows become CSV text in
 * accounting_csv, sample_entries puts that text beside the fixed vendor and customer lists, and
 * write_zip stores the three as an archive; write puts a single loose file on disk instead. The
 * expected balances, counts and messages in the Wave tests are worked out from sample_rows, so a
 * change to a row there has to be carried into them.
 */
#pragma once
// Wave exports written for the tests: accounting.csv with Wave's own column headers, vendors.csv
// and customers.csv, as a .zip or as loose files in a folder.
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace export_files {

// Wave's header row; "Transaction Date Added" shares its start with "Transaction Date".
inline const std::string accounting_header =
    "Transaction ID,Transaction Line ID,Transaction Date,Transaction Description,Transaction Line Description,"
    "Amount (One column),Debit Amount (Two Column Approach),Credit Amount (Two Column Approach),Other Accounts for "
    "this Transaction,Customer,Vendor,Invoice Number,Bill Number,Notes / Memo,Amount Before Sales Tax,Sales Tax "
    "Amount,Sales Tax Name,Transaction Date Added,Transaction Date Last Modified,Account Group,Account Type,Account "
    "Name,Account ID\n";

// One line of a transaction, with just the columns that the tests vary; rows with the same id
// belong together. Amounts are text in dollars and go into the file exactly as written, with an
// empty string on the side that has none. The rows are filled by position, so the order of these
// fields matters.
struct Row {
  std::string id, date, description, line_description, debit, credit, customer, vendor, group, type, account,
      account_id;
};

// Quotes a cell only if it holds a comma, a quotation mark or a line break, and doubles the
// quotation marks inside: a, "b" becomes "a, ""b""". A line break stays as it is within the
// quotes, so one record can span two lines.
inline std::string csv_field(const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Another line ending, such as "\r\n", applies to the header and between records but not to line
// breaks inside a cell.
inline std::string accounting_csv(const std::vector<Row>& rows, const std::string& line_end = "\n") {
  std::string out = accounting_header;
  // The header ends in a single "\n", so replacing its last character is enough.
  if (line_end != "\n") out.replace(out.size() - 1, 1, line_end);
  for (const auto& r : rows) {
    // The 23 cells must stay in the order of the header's 23 columns, blanks included. The date
    // added is fixed and differs from the sample transaction dates, so a reader that took it for
    // the transaction date would be caught.
    std::vector<std::string> cells = {r.id,
                                      "L",
                                      r.date,
                                      r.description,
                                      r.line_description,
                                      "",
                                      r.debit,
                                      r.credit,
                                      "",
                                      r.customer,
                                      r.vendor,
                                      "",
                                      "",
                                      "",
                                      "",
                                      "",
                                      "",
                                      "2025-01-01 10:00:00",
                                      "",
                                      r.group,
                                      r.type,
                                      r.account,
                                      r.account_id};
    for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csv_field(cells[i]);
    out += line_end;
  }
  return out;
}

// The sample business: an owner's investment, a sale to Élan Ltée with HST, a bill from Granite
// Hardware paid in part, a card purchase, a payment to the CRA, and two transactions that don't
// balance (one of them a bill from Bolt Co).
inline std::vector<Row> sample_rows() {
  // T6 has 10.00 against 9.00 and T7 290.00 against 300.00; the other six balance. The names are
  // cased differently from those in the vendor and customer lists, so importing them needs
  // matching that ignores case. Chequing and Design Income carry an account id, which the preview
  // offers as the new account's number; the blank ones have to be matched or numbered by the
  // program.
  const std::string cash = "Cash and Bank", ar = "System Receivable Invoice", ap = "System Payable Bill",
                    tax = "Sales Tax on Sales and Purchases";
  return {
      {"T1", "2024-01-05", "Owner's investment, \"seed\" money\nfirst", "", "5000.00", "", "", "", "Asset", cash,
       "Chequing", "1001"},
      {"T1", "2024-01-05", "", "", "", "5000.00", "", "", "Equity", "Business Owner Contribution", "Owner Investment",
       ""},
      {"T2", "2024-01-10", "Invoice 1", "Design work", "1130.00", "", "élan ltée", "", "Asset", ar,
       "Accounts Receivable", ""},
      {"T2", "2024-01-10", "", "Design work", "", "1000.00", "élan ltée", "", "Income", "Income", "Design Income",
       "4010"},
      {"T2", "2024-01-10", "", "HST", "", "130.00", "élan ltée", "", "Liability", tax, "HST", ""},
      {"T3", "2024-01-15", "Bill 77", "Shelving", "200.00", "", "", "GRANITE HARDWARE", "Expense", "Operating Expense",
       "Office Supplies", ""},
      {"T3", "2024-01-15", "", "HST", "26.00", "", "", "GRANITE HARDWARE", "Liability", tax, "HST", ""},
      {"T3", "2024-01-15", "", "", "", "226.00", "", "GRANITE HARDWARE", "Liability", ap, "Accounts Payable", ""},
      {"T4", "2024-01-20", "Lunch", "", "50.00", "", "", "", "Expense", "Operating Expense", "Meals", ""},
      {"T4", "2024-01-20", "", "", "", "50.00", "", "", "Asset", cash, "Visa Business", ""},
      {"T5", "2024-02-01", "HST remittance", "", "50.00", "", "", "", "Liability", tax, "HST", ""},
      {"T5", "2024-02-01", "", "", "", "50.00", "", "", "Asset", cash, "Chequing", "1001"},
      {"T6", "2024-02-03", "Typo", "", "10.00", "", "", "", "Asset", cash, "Chequing", "1001"},
      {"T6", "2024-02-03", "", "", "", "9.00", "", "", "Income", "Income", "Design Income", "4010"},
      {"T7", "2024-02-05", "Bolt order", "", "290.00", "", "", "Bolt Co", "Expense", "Operating Expense",
       "Office Supplies", ""},
      {"T7", "2024-02-05", "", "", "", "300.00", "", "Bolt Co", "Liability", ap, "Accounts Payable", ""},
      {"T8", "2024-02-10", "Payment to Granite", "", "100.00", "", "", "GRANITE HARDWARE", "Liability", ap,
       "Accounts Payable", ""},
      {"T8", "2024-02-10", "", "", "", "100.00", "", "GRANITE HARDWARE", "Asset", cash, "Chequing", "1001"},
  };
}

// Bolt Co is left out, so its name is known only from its transaction. The phone is blank and the
// mobile filled in.
inline std::string vendors_csv() {
  return "vendor_name,contact_first_name,contact_last_name,email,phone,mobile,address_line_1,city,province/state,"
         "postal_code/zip_code,account_number\n"
         "Granite Hardware,Gail,Stone,gail@granite.example,,902-555-0101,1 Quarry Rd,Halifax,NS,B3H 1A1,G-77\n";
}

// Has no mobile or account number column, unlike the vendor list, so columns can't be read by a
// shared position. The province and postal code are in lower case here and in capitals there.
inline std::string customers_csv() {
  return "customer_name,contact_first_name,contact_last_name,email,phone,address_line_1,city,province/state,"
         "postal_code/zip_code\n"
         "ÉLAN Ltée,Émile,Roy,emile@elan.example,506-555-0199,2 Rue Main,Moncton,nb,e1c 1a1\n";
}

// Reads in binary so that line endings arrive unchanged. A file that can't be opened gives an
// empty string.
inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Makes the folders first, since opening a file doesn't create them. The stream is a temporary, so
// the bytes are flushed and the file closed by the time the function returns.
inline void write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Entries in the order given; names are stored as the bytes given (CP437 when not UTF-8).
using Entries = std::vector<std::pair<std::string, std::string>>;

inline void write_zip(const std::filesystem::path& path, const Entries& entries) {
  int code = 0;
  // ZIP_TRUNCATE starts from an empty archive, so entries of an earlier file at the same path
  // don't survive.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, body] : entries) {
    // The last argument tells libzip not to free the buffer, which it also doesn't copy. The body
    // must stay alive until zip_close reads it, so the loop refers to the caller's entries rather
    // than to copies that would end with each turn.
    zip_source_t* source = zip_source_buffer(archive, body.data(), body.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_CP437) < 0)
      throw std::runtime_error("zip_file_add failed");
  }
  // libzip writes the archive only when it is closed, so a full disk or an unwritable folder shows
  // up here and not in the calls before.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

inline Entries sample_entries(const std::string& accounting) {
  return {{"accounting.csv", accounting}, {"vendors.csv", vendors_csv()}, {"customers.csv", customers_csv()}};
}

}  // namespace export_files
