#pragma once
// A company "Maple Crafts" with sales on, driven through the built test host whose Stripe
// requests go to a fake Stripe of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "json.hpp"
#include "support/fake_stripe.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace stripe_host {

using testing_support::FakeStripe;
using testing_support::StripeAnswer;
using testing_support::StripeCall;
using testing_support::StripeRoute;

inline constexpr const char* test_key = "sk_test_51MapleCraftsFakeKey0000";

inline Json err(const std::string& message) { return Json{{"err", message}}; }

inline std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

inline std::vector<std::string> host_args(const FakeStripe& stripe, int limit_ms) {
  return {"--stripe-base", stripe.base(), "--request-limit-ms", std::to_string(limit_ms)};
}

struct StripeCompany {
  FakeStripe stripe;
  testing_support::TempDir home;
  testing_support::TestHost host;
  std::map<std::string, std::int64_t> accounts;
  std::string file;
  std::int64_t maple = 0;
  // Every answer the host gave, as text, to look for the key in.
  std::vector<std::string> answers;

  explicit StripeCompany(int limit_ms = 10000, const std::string& name = "Maple Crafts")
      : host(home.path(), host_args(stripe, limit_ms)) {
    file = open_new(name);
    maple = ok("save_customer", {{"customer", {{"name", "Ada Lovelace"}, {"termsDays", 30}, {"isActive", true}}}});
  }

  Json invoke(const std::string& cmd, const Json& args = Json::object()) {
    auto text = host.invoke_text(cmd, args.dump());
    answers.push_back(text);
    return text.empty() ? Json("no answer") : Json::parse(text);
  }
  Json ok(const std::string& cmd, const Json& args = Json::object()) {
    auto answer = invoke(cmd, args);
    if (!answer.is_object() || !answer.contains("ok")) {
      ADD_FAILURE() << cmd << ": " << answer.dump();
      return nullptr;
    }
    return answer["ok"];
  }

  // Creates and opens a company with sales on; answers its file name.
  std::string open_new(const std::string& name) {
    auto created = ok("create_company", {{"name", name}, {"fiscalYearStartMonth", 1}, {"modules", {"sales"}}});
    ok("open_company", {{"file", created["file"]}});
    accounts.clear();
    for (const auto& a : ok("list_accounts")) accounts[a["number"]] = a["id"];
    return created["file"];
  }
  std::filesystem::path company_path(const std::string& name) const {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path()))
      if (entry.path().filename() == name) return entry.path();
    return {};
  }

  Json connect(const std::string& key = test_key) { return ok("set_stripe_key", {{"key", key}}); }
  Json settings() { return ok("invoice_settings"); }

  // A posted invoice of one untaxed line; INV-1001 is the first.
  std::int64_t invoice(std::int64_t cents, const std::string& date = "2025-03-01", bool credit = false) {
    Json line = {{"accountId", accounts["4000"]}, {"quantity", 100}, {"unitPriceCents", cents}};
    Json in = {{"customerId", maple},
               {"invoiceDate", date},
               {"dueDate", date},
               {"isCredit", credit},
               {"lines", Json::array({line})}};
    return ok("save_invoice", {{"invoice", in}, {"post", true}});
  }
  Json link(std::int64_t invoice) { return invoke("create_payment_link", {{"id", invoice}}); }
  // The new link's address, after a link was made.
  std::string linked(std::int64_t invoice) {
    auto made = link(invoice);
    EXPECT_TRUE(made.contains("ok")) << made;
    return made.contains("ok") ? made["ok"]["invoice"]["stripeLinkUrl"].get<std::string>() : "";
  }
  // The link id the fake made for an address "https://buy.stripe.com/test_N".
  static std::string link_id(const std::string& url) { return "plink_" + url.substr(url.rfind('_') + 1); }

  Json pay(std::int64_t invoice, std::int64_t cents, const std::string& date = "2025-03-02") {
    Json p = {{"customerId", maple},
              {"date", date},
              {"accountId", accounts["1010"]},
              {"allocations", Json::array({{{"invoiceId", invoice}, {"amountCents", cents}}})}};
    return invoke("create_customer_payment", {{"payment", p}});
  }
  Json payments() { return ok("list_customer_payments"); }
};

}  // namespace stripe_host
