/*
 * Brings the accounts and entries of a changes file into the books behind one database connection.
 * preview_changes and apply_changes both read the file, open a transaction and run apply_in; the
 * first rolls the work back, the second commits it if no item has a problem. Trouble with a single
 * account or entry is kept as text in the ImportPreview, while other failures travel up as the
 * Result's error. The accountant_imports rows tie a posted entry to its uid, which lets a later
 * run recognise it, and import_history groups those same rows.
 */
#include "accountant/changes/bring_in.hpp"

#include <utility>

#include "accountant/copy_base.hpp"
#include "db/rows.hpp"
#include "json/write.hpp"
#include "ledger/accounts.hpp"
#include "ledger/posting.hpp"

namespace accountant {

namespace rows = db::rows;

// The account's fields sit flat beside status and note instead of in a nested object. The number
// given to Record matches the count of add calls, here and in the functions below.
Json to_json(const AccountPreview& p) {
  return json_write::Record(6)
      .add("number", p.account.number)
      .add("name", p.account.name)
      .add("type", p.account.type)
      .add("gifiCode", p.account.gifi_code)
      .add("status", p.status)
      .add("note", p.note);
}

Json to_json(const EntryPreview& p) {
  return json_write::Record(6)
      .add("uid", p.entry.uid)
      .add("date", p.entry.date)
      .add("memo", p.entry.memo)
      .add("lines", json_write::list(p.entry.lines))
      .add("status", p.status)
      .add("problem", p.problem);
}

Json to_json(const ImportPreview& p) {
  return json_write::Record(7)
      .add("from", p.from)
      .add("madeAt", p.made_at)
      .add("accounts", json_write::list(p.accounts))
      .add("entries", json_write::list(p.entries))
      .add("newEntries", p.new_entries)
      .add("newAccounts", p.new_accounts)
      .add("canApply", p.can_apply);
}

Json to_json(const ImportedBatch& b) {
  return json_write::Record(3).add("from", b.from).add("date", b.date).add("entries", b.entries);
}

namespace {

struct BooksAccount {
  std::string name, type;
};

// Relies on the column order of the SELECT in bring_in_account: name first, then type.
Result<BooksAccount> books_account_from_row(const db::Statement& row) {
  BEX_ASSIGN(auto name, rows::text(row, 0));
  BEX_ASSIGN(auto type, rows::text(row, 1));
  return BooksAccount{std::move(name), std::move(type)};
}

Result<std::int64_t> id_from_row(const db::Statement& row) { return rows::int64(row, 0); }

// A failure the user can act on stays with the item; any other ends the call. So does any
// failure after which the transaction is gone: SQLite ends it by itself on some I/O and
// disk-full errors, and what followed would be committed statement by statement.
Result<std::string> item_problem(db::Connection& conn, Error error) {
  if (error.kind() != Error::Kind::Invalid || !conn.in_transaction()) return fail(std::move(error));
  return error.message();
}

// The status starts as "new" and keeps that value only when the number is unknown to the books and
// create_account succeeds.
Result<AccountPreview> bring_in_account(db::Connection& conn, const ChangeAccount& account) {
  AccountPreview out{account, "new", std::nullopt};
  BEX_ASSIGN(auto existing, rows::lookup(conn, "SELECT name, type FROM accounts WHERE number = ?1",
                                         books_account_from_row, account.number));
  // An equal number and type is enough to reuse the account. A different name, say "Bank" in the
  // file and "Chequing" in the books, only adds a note, and the books' name stays.
  if (existing && existing->type == account.type) {
    out.status = "exists";
    if (existing->name != account.name) out.note = "Already in your books as " + existing->name + ".";
  } else if (existing) {
    out.status = "problem";
    out.note = "Account " + account.number + " in your books is a different kind of account (" + existing->type +
               "). Ask your accountant to use another number.";
  } else if (auto created =
                 ledger::create_account(conn, {account.number, account.name, account.type, account.gifi_code});
             !created) {
    // An error that item_problem hands back leaves this function here, so only text meant for the
    // user ends up in the note.
    BEX_ASSIGN(auto problem, item_problem(conn, std::move(created.error())));
    out.status = "problem";
    out.note = std::move(problem);
  }
  return out;
}

}  // namespace

// There are three outcomes: an empty optional means posted and recorded, a text is the entry's
// problem, and an error means the whole call must stop.
Result<std::optional<std::string>> post_entry(db::Connection& conn, const ChangeEntry& entry,
                                              const std::string& from_label) {
  ledger::NewJournalEntry posting{entry.date, entry.memo, {}};
  posting.lines.reserve(entry.lines.size());
  for (const auto& line : entry.lines) {
    BEX_ASSIGN(auto account_id,
               rows::lookup(conn, "SELECT id FROM accounts WHERE number = ?1", id_from_row, line.account_number));
    // Every line is resolved to an account id before the insert, so leaving here has written
    // nothing for this entry.
    if (!account_id)
      return std::optional<std::string>("Account " + line.account_number + " (" + line.account_name +
                                        ") isn't in your books.");
    posting.lines.push_back({*account_id, line.description, line.debit_cents, line.credit_cents});
  }
  auto posted = ledger::insert_journal_entry(conn, posting, "manual", std::nullopt);
  if (!posted) {
    BEX_ASSIGN(auto problem, item_problem(conn, std::move(posted.error())));
    return std::optional<std::string>(std::move(problem));
  }
  // Written in the same transaction as the entry, so the two are kept or undone together. Without
  // this row a second import of the file would post the entry again.
  BEX_TRY(conn.execute("INSERT INTO accountant_imports (uid, journal_entry_id, from_name) VALUES (?1, ?2, ?3)",
                       entry.uid, *posted, from_label));
  return std::optional<std::string>();
}

Result<ImportPreview> apply_in(db::Connection& conn, const ChangesFile& file) {
  BEX_ASSIGN(bool in_copy, is_copy(conn));
  if (in_copy) return invalid("Bringing in an accountant's changes isn't available in an accountant's copy.");
  // Account numbers mean something only within the books the copy came from, so a missing or
  // different id is refused before anything is written.
  BEX_ASSIGN(auto books_id, conn.query_optional_text("SELECT books_id FROM company_info WHERE id = 1"));
  if (!books_id || *books_id != file.books_id)
    return invalid("These changes are for " + file.company +
                   "'s books, from a copy sent from another company or computer. They can only go into the books "
                   "they were sent from.");

  ImportPreview out;
  out.from = file.from.label();
  out.made_at = file.made_at;
  // Accounts first, so an entry may use an account the same file adds.
  out.accounts.reserve(file.accounts.size());
  // A problem doesn't end the loop, so one preview can list them all. An account refused for its
  // type still exists in the books under that number, and entries using it may post below;
  // can_apply is false by then, which keeps apply_changes from committing them.
  for (const auto& account : file.accounts) {
    BEX_ASSIGN(auto preview, bring_in_account(conn, account));
    if (preview.status == "new") ++out.new_accounts;
    if (preview.status == "problem") out.can_apply = false;
    out.accounts.push_back(std::move(preview));
  }
  out.entries.reserve(file.entries.size());
  for (const auto& entry : file.entries) {
    EntryPreview preview{entry, "new", std::nullopt};
    // A uid recorded earlier in this same file counts too.
    BEX_ASSIGN(auto already,
               rows::aggregate(conn, "SELECT EXISTS (SELECT 1 FROM accountant_imports WHERE uid = ?1)", entry.uid));
    // A known uid isn't a problem and leaves can_apply alone. A file of three entries, two of them
    // brought in before, gives new_entries 1 and can be applied.
    if (already) {
      preview.status = "already";
    } else {
      BEX_ASSIGN(preview.problem, post_entry(conn, entry, out.from));
      if (preview.problem) {
        preview.status = "problem";
        out.can_apply = false;
      } else {
        ++out.new_entries;
      }
    }
    out.entries.push_back(std::move(preview));
  }
  return out;
}

Result<ImportPreview> preview_changes(db::Connection& conn, const std::filesystem::path& path) {
  // Read before the transaction begins, so an unreadable file never opens one.
  BEX_ASSIGN(auto file, read_changes(path));
  BEX_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Kept as a Result instead of returning early on an error, so success and failure both pass
  // through the rollback below.
  auto preview = apply_in(conn, file);
  // Undone whatever it did; the transaction may already be gone after a failure.
  if (conn.in_transaction()) {
    auto undone = conn.exec("ROLLBACK");
    // A failed rollback is reported only when the preview itself succeeded; otherwise the earlier
    // error is the one answered.
    if (!undone && preview) return fail(undone.error());
  }
  return preview;
}

Result<std::uint64_t> apply_changes(db::Connection& conn, const std::filesystem::path& path) {
  BEX_ASSIGN(auto file, read_changes(path));
  BEX_ASSIGN(auto tx, db::Transaction::begin(conn));
  // The work is done afresh against the books as they are now, so an earlier preview isn't relied
  // on.
  BEX_ASSIGN(auto preview, apply_in(conn, file));
  if (!preview.can_apply)
    return invalid("Some of these changes can't be brought in yet. Sort out the ones marked, then try again.");
  // The count is answered only once the commit has succeeded.
  BEX_TRY(tx.commit());
  return preview.new_entries;
}

Result<std::vector<ImportedBatch>> import_history(db::Connection& conn) {
  // SQLite's localtime modifier takes the stored time as UTC, so at five hours behind UTC an
  // import stored at 02:00 on 3 May counts under 2 May. The day is YYYY-MM-DD text, which sorts by
  // date, and the limit counts groups, not entries.
  BEX_ASSIGN(auto stmt, rows::bound(conn,
                                    "SELECT from_name, date(imported_at, 'localtime') AS day, count(*) "
                                    "FROM accountant_imports GROUP BY from_name, day "
                                    "ORDER BY day DESC, from_name LIMIT 10"));
  return rows::read_all<ImportedBatch>(stmt, [](const db::Statement& row) -> Result<ImportedBatch> {
    BEX_ASSIGN(auto from, rows::text(row, 0));
    BEX_ASSIGN(auto day, rows::text(row, 1));
    BEX_ASSIGN(auto entries, rows::int64(row, 2));
    return ImportedBatch{std::move(from), std::move(day), entries};
  });
}

}  // namespace accountant
