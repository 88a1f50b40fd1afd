#include "reports/aging.hpp"

#include "money.hpp"

namespace reports::aging {

unsigned bucket_for(std::int64_t days) {
  if (days <= 0) return 0;
  if (days <= 30) return 1;
  if (days <= 60) return 2;
  if (days <= 90) return 3;
  return 4;
}

Result<Report> build(db::Connection& conn, std::string_view as_of, const std::vector<OpenItem>& items) {
  Report report;
  report.as_of = std::string(as_of);
  // Whole days as SQLite counts them, one statement for every item owed.
  BEX_ASSIGN(auto days_query, conn.prepare("SELECT CAST(julianday(?1) - julianday(?2) AS INTEGER)"));
  for (const auto& open : items) {
    if (report.parties.empty() || report.parties.back().id != open.party_id)
      report.parties.push_back(Party{open.party_id, open.party_name, {}, 0, {}});
    Party& party = report.parties.back();
    Item item{open.kind, open.id, open.number, open.date, open.due_date, 0, 0, open.open_cents};
    if (open.open_cents > 0) {
      BEX_TRY(days_query.reset());
      BEX_TRY(days_query.bind_all(as_of, open.due_date));
      BEX_ASSIGN(bool row, days_query.step());
      if (!row) return fail(db::Connection::no_rows());
      item.days_overdue = days_query.int64(0);
      item.bucket = bucket_for(item.days_overdue);
    }
    BEX_ASSIGN(party.buckets[item.bucket], money::add(party.buckets[item.bucket], item.balance_cents));
    BEX_ASSIGN(party.total_cents, money::add(party.total_cents, item.balance_cents));
    party.items.push_back(std::move(item));
  }
  for (const auto& party : report.parties) {
    for (std::size_t b = 0; b < bucket_count; ++b) {
      BEX_ASSIGN(report.buckets[b], money::add(report.buckets[b], party.buckets[b]));
    }
  }
  for (auto amount : report.buckets) {
    BEX_ASSIGN(report.total_cents, money::add(report.total_cents, amount));
  }
  return report;
}

Result<std::int64_t> ledger_balance(db::Connection& conn, std::string_view account_number, std::string_view as_of,
                                    int sign) {
  // Summed row by row here, so an overflow is refused rather than turned into a real number.
  BEX_ASSIGN(auto stmt, conn.prepare("SELECT l.debit_cents, l.credit_cents FROM journal_lines l "
                                     "JOIN journal_entries e ON e.id = l.entry_id "
                                     "JOIN accounts a ON a.id = l.account_id WHERE a.number = ?1 AND e.date <= ?2"));
  BEX_TRY(stmt.bind_all(account_number, as_of));
  money::Sum balance;
  for (;;) {
    BEX_ASSIGN(bool row, stmt.step());
    if (!row) break;
    if (sign > 0) {
      balance += stmt.int64(0);
      balance -= stmt.int64(1);
    } else {
      balance += stmt.int64(1);
      balance -= stmt.int64(0);
    }
  }
  return balance.value();
}

Json to_json(const Report& report, std::string_view party_key, std::string_view id_key, std::string_view name_key) {
  auto buckets = [](const Buckets& b) {
    Json out = Json::array();
    for (auto amount : b) out.push_back(amount);
    return out;
  };
  Json labels = Json::array();
  for (auto label : bucket_labels) labels.push_back(label);
  Json parties = Json::array();
  for (const auto& party : report.parties) {
    Json items = Json::array();
    for (const auto& i : party.items)
      items.push_back({{"kind", i.kind},
                       {"id", i.id},
                       {"number", i.number ? Json(*i.number) : Json(nullptr)},
                       {"date", i.date},
                       {"dueDate", i.due_date},
                       {"daysOverdue", i.days_overdue},
                       {"bucket", i.bucket},
                       {"balanceCents", i.balance_cents}});
    Json row = Json::object();
    row[std::string(id_key)] = party.id;
    row[std::string(name_key)] = party.name;
    row["buckets"] = buckets(party.buckets);
    row["totalCents"] = party.total_cents;
    row["items"] = std::move(items);
    parties.push_back(std::move(row));
  }
  Json out = Json::object();
  out["asOf"] = report.as_of;
  out["bucketLabels"] = std::move(labels);
  out[std::string(party_key)] = std::move(parties);
  out["buckets"] = buckets(report.buckets);
  out["totalCents"] = report.total_cents;
  out["ledgerBalanceCents"] = report.ledger_balance_cents;
  return out;
}

}  // namespace reports::aging
