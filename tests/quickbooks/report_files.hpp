/*
 * Supplies five sample CSV reports for one invented company and puts them on disk for the tests.
 * Each function returns a report as text, which a test can use directly, alter, or pass to Files
 * to get a path the importer can open. The reports agree with each other: account names recur in
 * the trial balance, and the unpaid bills add up to its payables. A changed name or amount
 * therefore has to be carried through the other reports and the tests' expected values.
 */
#pragma once
// QuickBooks-style report exports written for the tests, laid out as the exports are: a
// byte-order mark, title rows, the header below them, TOTAL rows at the end.
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace report_files {

// The UTF-8 mark comes before the first title cell, so a reader has to cope with it there.
inline const std::string bom = "\xEF\xBB\xBF";

// With the trial balance: Chequing 12,000.00 Dr, A/P 1,500.00 Cr, a loan only in the trial balance.
inline std::string account_list() {
  // The rows cover a number inside the name, a number in its own column, a quoted name with a
  // comma, and a type that isn't recognized.
  return bom +
         "Account List\r\n"
         "Northwind Trading\r\n"
         "\r\n"
         "Account,Type,Detail type,Description,Account #\r\n"
         "Bank:1010 Chequing,Bank,Chequing,Main account,\r\n"
         "Accounts Payable (A/P),Accounts payable (A/P),Accounts Payable (A/P),,\r\n"
         "Undeposited Funds,Other Current Assets,Undeposited Funds,,\r\n"
         "Owner's Equity,Equity,Owner's Equity,,3050\r\n"
         "Consulting Income,Income,Service/Fee Income,,\r\n"
         "\"Office Expenses:Printing, Copying\",Expenses,Office,,\r\n"
         "Mystery,Unknown type,,,\r\n"
         "TOTAL,,,,\r\n";
}

// debits_extra is appended to the 500.00 in the Printing row's debit cell. With the default the
// report balances: 12,000 + 500 on one side and 1,500 + 8,000 + 2,000 + 1,000 on the other,
// 12,500.00 each.
inline std::string trial_balance(const std::string& debits_extra = "") {
  return bom +
         "Trial Balance\r\n"
         "Northwind Trading\r\n"
         "As of December 31, 2024\r\n"
         "\r\n"
         ",Debit,Credit\r\n"
         "Bank:1010 Chequing,\"12,000.00\",\r\n"
         "Accounts Payable (A/P),,\"1,500.00\"\r\n"
         "Owner's Equity,,\"8,000.00\"\r\n"
         "Consulting Income,,\"2,000.00\"\r\n"
         "\"Office Expenses:Printing, Copying\",500.00" +
         debits_extra +
         ",\r\n"
         "Loan from Bank,,\"1,000.00\"\r\n"
         "Zero Account,0.00,0.00\r\n"
         "TOTAL,\"12,500.00\",\"12,500.00\"\r\n";
}

// Acme has two e-mail addresses and its whole address in one cell; Bolt has only a city and a
// phone with an extension.
inline std::string vendors() {
  return bom +
         "Vendor Contact List\r\n"
         "\r\n"
         "Vendor,Company name,Full name,Email,Phone numbers,Billing address,City,Terms\r\n"
         "Acme Supply,Acme Supply Ltd,Ann Acme,orders@acme.ca; ann@acme.ca,Tel: (902) 555-0147,"
         "\"12 Main St, Halifax, NS B3H 1A1\",,Net 15\r\n"
         "Bolt Hardware,,,,555-0199 x2,,Truro,Due on receipt\r\n"
         "TOTAL,,,,,,,\r\n";
}

// Two bills for Acme, one credit for Bolt, one for a vendor not in the list: $1,500.00.
inline std::string unpaid_bills() {
  // A bill's first cell is empty: its vendor is the heading row above. The credit is printed as
  // 50.00 and only its total row shows the minus.
  return bom +
         "Unpaid Bills\r\n"
         "As of December 31, 2024\r\n"
         ",Date,Transaction type,Num,Due date,Open balance\r\n"
         "Acme Supply\r\n"
         ",2024-11-15,Bill,A-100,2024-12-15,\"1,000.00\"\r\n"
         ",2024-12-01,Bill,A-101,2024-12-31,400.00\r\n"
         "Total for Acme Supply,,,,,\"1,400.00\"\r\n"
         "Bolt Hardware\r\n"
         ",2024-12-10,Vendor Credit,,,50.00\r\n"
         "Total for Bolt Hardware,,,,,-50.00\r\n"
         "Cedar Services\r\n"
         ",2024-12-20,Bill,C-9,2025-01-19,150.00\r\n"
         "TOTAL,,,,,\"1,500.00\"\r\n";
}

// One full record, one with just a name and status, and one terminated, who is left out with a
// note.
inline std::string employees() {
  return bom +
         "Employee Details\r\n"
         "\r\n"
         "Employee,Email,Phone,Address,Hire date,Birth date,Status\r\n"
         "\"Doe, Jane\",jane@example.ca,902-555-0111,\"4 Oak Ave, Toronto, ON M5V "
         "2T6\",2021-03-01,1988-07-04,Active\r\n"
         "Sam Lee,,,,,,Active\r\n"
         "Old Timer,,,,,,Terminated\r\n";
}

// Keep the object for as long as its paths are in use, since the directory belongs to it.
struct Files {
  testing_support::TempDir dir;
  std::filesystem::path write(const std::string& name, const std::string& contents) {
    auto path = dir / name;
    testing_support::write_file(path, contents);
    return path;
  }
};

}  // namespace report_files
