// Bodies that wait on an outside service run on threads of their own: however many wait at
// Stripe, the fixed workers stay free for the other commands.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

#include "commands/dispatch.hpp"
#include "modules/modules.hpp"
#include "sales/stripe.hpp"
#include "scanning/extract_testing.hpp"
#include "support/company_file.hpp"
#include "support/fake_stripe.hpp"

using namespace commands;
using namespace std::chrono_literals;

TEST(OutsideCalls, KeyChecksHeldAtStripeLeaveTheWorkersFree) {
  ::setenv("NO_PROXY", "127.0.0.1", 1);
  testing_support::FakeStripe stripe;
  scanning::extract::testing::set_base_address(sales::stripe::real_address, stripe.base());
  testing_support::CompanyFile books;
  ASSERT_TRUE(books.conn.execute("INSERT INTO company_info (id, name) VALUES (1, 'Maple Crafts')"));
  ASSERT_TRUE(modules::set_enabled(books.conn, {"sales"}));
  AppState state;
  state.with_slot([&](std::optional<OpenCompany>& slot) {
    slot = OpenCompany{"books.sqlite", std::move(books.conn)};
    return 0;
  });
  constexpr unsigned workers = 2;
  Dispatcher dispatcher{state, AppPaths::fixed(books.dir.path(), std::nullopt), workers};
  auto call = [&](const std::string& name, const std::string& args) {
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    EXPECT_TRUE(dispatcher.dispatch(name, args, [promise](Answer a) { promise->set_value(std::move(a)); }));
    return answered;
  };

  stripe.hold(testing_support::StripeRoute::list_links);
  std::vector<std::future<Answer>> checks;
  for (unsigned i = 0; i < workers * 3; ++i)
    checks.push_back(call("set_stripe_key", R"({"key": "sk_test_51MapleCraftsFakeKey0000"})"));
  ASSERT_TRUE(stripe.wait_for_held(workers * 3));
  auto listed = call("list_customers", R"({"today": "2025-03-01"})");
  ASSERT_EQ(listed.wait_for(2s), std::future_status::ready);
  EXPECT_TRUE(listed.get().ok);
  stripe.release();
  for (auto& check : checks) EXPECT_TRUE(check.get().ok);
  scanning::extract::testing::set_base_address(sales::stripe::real_address, std::nullopt);
}
