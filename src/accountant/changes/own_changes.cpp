#include "accountant/changes/own_changes.hpp"

#include <utility>

#include "accountant/copy_base.hpp"
#include "db/rows.hpp"
#include "files/paths.hpp"
#include "files/replace_file.hpp"
#include "json/write.hpp"
#include "ledger/manual_entries.hpp"
#include "text/unicode.hpp"

namespace accountant {

namespace rows = db::rows;

Json to_json(const OwnEntry& e) {
  return json_write::Record(6)
      .add("entryId", e.entry_id)
      .add("sent", e.sent)
      .add("uid", e.change.uid)
      .add("date", e.change.date)
      .add("memo", e.change.memo)
      .add("lines", json_write::list(e.change.lines));
}

Json to_json(const OwnChanges& c) {
  return json_write::Record(2)
      .add("accounts", json_write::list(c.accounts))
      .add("entries", json_write::list(c.entries));
}

namespace {

Result<ChangeAccount> account_from_row(const db::Statement& row) {
  BEX_ASSIGN(auto number, rows::text(row, 0));
  BEX_ASSIGN(auto name, rows::text(row, 1));
  BEX_ASSIGN(auto type, rows::text(row, 2));
  BEX_ASSIGN(auto gifi, rows::optional_text(row, 3));
  return ChangeAccount{std::move(number), std::move(name), std::move(type), std::move(gifi)};
}

struct OwnEntryId {
  std::int64_t id = 0;
  bool sent = false;
};

Result<OwnEntryId> own_entry_id_from_row(const db::Statement& row) {
  BEX_ASSIGN(auto id, rows::int64(row, 0));
  BEX_ASSIGN(auto sent, rows::boolean(row, 1));
  return OwnEntryId{id, sent};
}

ChangeLine change_line(const ledger::JournalLine& line) {
  return {line.account_number, line.account_name, line.description, line.debit_cents, line.credit_cents};
}

struct CopyDetails {
  std::string books_id, copy_id, company;
};

Result<CopyDetails> copy_details_from_row(const db::Statement& row) {
  BEX_ASSIGN(auto books_id, rows::text(row, 0));
  BEX_ASSIGN(auto copy_id, rows::text(row, 1));
  BEX_ASSIGN(auto company, rows::text(row, 2));
  return CopyDetails{std::move(books_id), std::move(copy_id), std::move(company)};
}

std::optional<std::string> trimmed_firm(const std::optional<std::string>& firm) {
  if (!firm) return std::nullopt;
  std::string kept = text::trim_white_space(*firm);
  if (kept.empty()) return std::nullopt;
  return kept;
}

}  // namespace

Result<OwnChanges> own_changes(db::Connection& conn) {
  BEX_ASSIGN(auto base, copy_base(conn));
  if (!base) return invalid("These aren't an accountant's copy of someone's books.");
  OwnChanges out;
  {
    BEX_ASSIGN(auto stmt, rows::bound(conn,
                                      "SELECT number, name, type, gifi_code FROM accounts WHERE id > ?1 "
                                      "ORDER BY number",
                                      base->base_account_id));
    BEX_ASSIGN(out.accounts, rows::read_all<ChangeAccount>(stmt, account_from_row));
  }
  std::vector<OwnEntryId> ids;
  {
    BEX_ASSIGN(auto stmt, rows::bound(conn,
                                      "SELECT e.id, EXISTS (SELECT 1 FROM accountant_sent s WHERE s.journal_entry_id "
                                      "= e.id) " +
                                          std::string(own_entries_condition) + " ORDER BY e.date, e.id",
                                      base->base_entry_id));
    BEX_ASSIGN(ids, rows::read_all<OwnEntryId>(stmt, own_entry_id_from_row));
  }
  out.entries.reserve(ids.size());
  for (const auto& [id, sent] : ids) {
    BEX_ASSIGN(auto entry, ledger::get_journal_entry(conn, id));
    OwnEntry own{id, sent, {base->copy_id + "-" + std::to_string(id), entry.date, entry.memo, {}}};
    own.change.lines.reserve(entry.lines.size());
    for (const auto& line : entry.lines) own.change.lines.push_back(change_line(line));
    out.entries.push_back(std::move(own));
  }
  return out;
}

Result<std::uint64_t> export_changes(db::Connection& conn, const std::filesystem::path& path, const Sender& sender) {
  std::string name = text::trim_white_space(sender.name);
  if (name.empty()) return invalid("Enter your name, so your client knows who the changes are from.");
  BEX_TRY(files::check_path(path));
  BEX_ASSIGN(auto own, own_changes(conn));
  if (own.accounts.empty() && own.entries.empty())
    return invalid("You haven't added any journal entries or accounts to send yet.");
  BEX_ASSIGN(auto details, rows::lookup(conn, "SELECT books_id, copy_id, name FROM company_info WHERE id = 1",
                                        copy_details_from_row));
  if (!details) return fail(db::Connection::no_rows());
  BEX_ASSIGN(auto made_at, conn.query_optional_text("SELECT datetime('now', 'localtime')"));
  if (!made_at) return fail(db::Connection::no_rows());

  ChangesFile file;
  file.books_id = std::move(details->books_id);
  file.copy_id = std::move(details->copy_id);
  file.company = std::move(details->company);
  file.from = Sender{std::move(name), trimmed_firm(sender.firm)};
  file.made_at = std::move(*made_at);
  file.accounts = std::move(own.accounts);
  file.entries.reserve(own.entries.size());
  for (auto& entry : own.entries) file.entries.push_back(std::move(entry.change));
  BEX_ASSIGN(auto text, changes_text(file));

  BEX_ASSIGN(auto staged, files::StagedFile::write(path, {text}));
  BEX_ASSIGN(auto tx, db::Transaction::begin(conn));
  {
    BEX_ASSIGN(auto mark, conn.prepare("INSERT OR IGNORE INTO accountant_sent (journal_entry_id) VALUES (?1)"));
    for (const auto& entry : own.entries) {
      BEX_TRY(mark.reset());
      BEX_TRY(mark.bind(1, entry.entry_id));
      BEX_TRY(mark.run());
    }
  }
  BEX_TRY(staged.put_in_place());
  if (auto committed = tx.commit(); !committed) {
    // The marks are gone, so the file that names these entries goes too.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return fail(committed.error());
  }
  return own.entries.size();
}

}  // namespace accountant
