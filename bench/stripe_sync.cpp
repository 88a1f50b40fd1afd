// The Stripe sync of 1,000 linked invoices with one paid checkout session each, against the
// tests' fake Stripe on 127.0.0.1, beside its floor: the same 2,000 requests sent bare, with
// nothing read from their answers and nothing written to the books.
//
//   out/bench/bench_stripe_sync
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_support.hpp"
#include "commands/dispatch.hpp"
#include "db/connection.hpp"
#include "modules/modules.hpp"
#include "sales/customers.hpp"
#include "sales/invoices.hpp"
#include "sales/stripe.hpp"
#include "sales/stripe_settings.hpp"
#include "scanning/extract.hpp"
#include "scanning/extract_testing.hpp"
#include "support/fake_stripe.hpp"

namespace {

using namespace bench_support;
namespace fs = std::filesystem;

constexpr int invoice_count = 1000;
constexpr const char* key = "sk_test_51BenchFakeKeyForTheSync0";
constexpr std::int64_t paid_at = 1741176000;  // 5 March 2025, noon UTC

// The invoices, the fake's sessions and the floor's request paths all take their link ids from
// here, which is what makes them match.
std::string link_of(int i) { return "plink_bench" + std::to_string(i); }

// Holds the fake Stripe and a template company file whose 1,000 invoices are posted and linked but
// have no payment recorded. The sync works on copies, so the template is built once and stays
// unpaid. dir must stay declared before books, which is made from it.
struct Setup {
  testing_support::FakeStripe stripe;
  fs::path dir = fs::temp_directory_path() / ("bexlor-stripe-bench-" + std::to_string(::getpid()));
  fs::path books = dir / "template.sqlite";

  Setup() {
    ::setenv("NO_PROXY", "127.0.0.1", 1);
    scanning::extract::testing::set_base_address(sales::stripe::real_address, stripe.base());
    fs::create_directories(dir);
    // Goes out of scope at the end of the constructor, before a benchmark copies the template. The
    // copy takes the main file alone, so changes still sitting in a -wal file would be missing
    // from it.
    auto conn = must(db::open(books));
    must(conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Crafts')"));
    must(modules::set_enabled(conn, {"sales"}));
    sales::customers::Customer customer;
    customer.name = "Ada Lovelace";
    const auto customer_id = must(sales::customers::save(conn, customer));
    const auto sales_account = must(conn.query_int64("SELECT id FROM accounts WHERE number = '4000'"));
    must(sales::settings::set_stripe_key(conn, std::string(key)));
    for (int i = 0; i < invoice_count; ++i) {
      // One unit at 5000 + i cents without tax, so the total equals the amount of the session set
      // up below: for i = 7 both are 5007.
      sales::invoices::InvoiceInput in{std::nullopt,
                                       customer_id,
                                       "2025-03-01",
                                       "2025-03-31",
                                       "",
                                       false,
                                       {{sales_account, "Work", 100, 5000 + i, std::nullopt}}};
      const auto id = must(sales::invoices::save(conn, in, true));
      must(conn.execute("UPDATE invoices SET stripe_link_id = ?1 WHERE id = ?2", link_of(i), id));
      const std::string session = "cs_bench" + std::to_string(i), intent = "pi_bench" + std::to_string(i);
      stripe.sessions(link_of(i), Json::array({testing_support::checkout_session(session, paid_at, 5000 + i, intent)}));
      stripe.intent(intent, testing_support::payment_intent(intent, 175));
    }
  }
  ~Setup() {
    scanning::extract::testing::set_base_address(sales::stripe::real_address, std::nullopt);
    std::error_code ec;
    // With an error code passed in, a failed removal does not throw out of the destructor.
    fs::remove_all(dir, ec);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_SyncThousandPaidLinks(benchmark::State& state) {
  auto& s = setup();
  const fs::path work = s.dir / "work.sqlite";
  commands::AppState app;
  AppPaths paths = AppPaths::fixed(s.dir, std::nullopt);
  commands::Context context{app, paths};
  const auto* sync = commands::find_command("sync_stripe_payments");
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass needs the unpaid template again, since the payments of the previous pass would
    // otherwise be in the books already. The old connection is closed before its files are
    // deleted, and the -wal and -shm go too because they belong to the old contents, not to the
    // new copy.
    app.close();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(work.string() + suffix);
    fs::copy_file(s.books, work);
    app.with_slot([&](std::optional<commands::OpenCompany>& slot) {
      slot = commands::OpenCompany{"work.sqlite", must(db::open(work))};
      return 0;
    });
    s.stripe.forget_calls();
    state.ResumeTiming();
    auto answer = commands::run_command(context, *sync, "{}");
    state.PauseTiming();
    // Checked with the timer paused. A sync that records fewer than the 1,000 payments goes to
    // die, so it cannot pass for a quick one.
    if (!answer.ok || Json::parse(answer.json)["recorded"] != invoice_count) die(Error::invalid(answer.json));
    state.ResumeTiming();
  }
  app.close();
  record_memory(state);
}
BENCHMARK(BM_SyncThousandPaidLinks)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same listing and payment-intent requests, one after another.
void BM_TwoThousandBareRequests(benchmark::State& state) {
  auto& s = setup();
  const std::string base = s.stripe.base() + "/v1";
  for (auto _ : state) {
    // Two requests for each invoice, a session listing and a payment intent, make the 2,000. An
    // answer other than 200 goes to die, so failed requests do not lower the floor.
    for (int i = 0; i < invoice_count; ++i) {
      for (const std::string& path :
           {"/checkout/sessions?payment_link=" + link_of(i) + "&status=complete&limit=100",
            "/payment_intents/pi_bench" + std::to_string(i) + "?expand[]=latest_charge.balance_transaction"}) {
        scanning::extract::Request request{"GET", base + path, {{"Authorization", std::string("Bearer ") + key}}, {}};
        auto answer = scanning::extract::send(must(scanning::extract::client()), request, "Stripe");
        if (!answer || answer->status != 200) die(answer ? Error::invalid("status") : answer.error());
      }
    }
    state.PauseTiming();
    s.stripe.forget_calls();
    state.ResumeTiming();
  }
  record_memory(state);
}
BENCHMARK(BM_TwoThousandBareRequests)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
