// The employee commands driven through the built test host, as the employee pages drive them.
#include <gtest/gtest.h>

#include "json.hpp"
#include "support/temp_dir.hpp"
#include "support/test_host.hpp"

namespace {

// The complete answer of a refused command, so a comparison checks the wording and the absence of
// other keys together.
Json err(const std::string& message) { return Json{{"err", message}}; }

// Every key the form sends; optional values left empty.
Json employee(const std::string& first, const std::string& last) {
  // The keys stand in the order get_employee writes them. The round-trip test compares dumped
  // text, so moving, adding or dropping a key here fails that test even when the values agree.
  return Json{{"id", nullptr},
              {"firstName", first},
              {"lastName", last},
              {"sin", nullptr},
              {"birthDate", nullptr},
              {"hireDate", "2026-01-05"},
              {"terminationDate", nullptr},
              {"addressLine1", nullptr},
              {"addressLine2", nullptr},
              {"city", nullptr},
              {"addressProvince", nullptr},
              {"postalCode", nullptr},
              {"email", nullptr},
              {"phone", nullptr},
              {"province", "NS"},
              {"payFrequency", "biweekly"},
              {"payType", "hourly"},
              {"payRateCents", 2250},
              {"defaultHours", 8000},
              {"federalClaimCents", nullptr},
              {"provincialClaimCents", nullptr},
              {"vacationRateBp", nullptr},
              {"vacationPayMode", "each_pay"},
              {"cppExempt", false},
              {"eiExempt", false},
              {"dentalBenefitsCode", 1},
              {"occupation", nullptr},
              {"extraTaxCents", 0},
              {"heldCents", 0},
              {"heldNote", ""}};
}

// Opening the company is a separate step and not part of construction, because one test needs to
// call commands while no company is open. The host is started on home's path, so home is declared
// first.
struct PayrollCompany {
  testing_support::TempDir home;
  testing_support::TestHost host{home.path()};

  // The company is created with no modules, and payroll is switched on afterwards if asked for.
  // Passing false leaves an open company whose employee commands are refused.
  void open(bool payroll_on) {
    auto created = host.ok("create_company",
                           {{"name", "Harbour Bakery"}, {"fiscalYearStartMonth", 1}, {"modules", Json::array()}});
    host.ok("open_company", {{"file", created["file"]}});
    if (payroll_on) host.ok("set_modules", {{"modules", {"payroll"}}});
  }
  // Returns the raw answer, either ok with the id or err with the message, so the same helper
  // serves saves that should work and saves that should be refused.
  Json save(const Json& record) { return host.invoke("save_employee", {{"employee", record}}); }
  std::size_t count() { return host.ok("list_employees", Json::object()).size(); }
};

}  // namespace

TEST(TestHostEmployees, RefusedWithNoCompanyAndWhilePayrollIsOff) {
  PayrollCompany company;
  // The first element spells out its type so that the element type of the list can be deduced; the
  // braced ones after it are then converted to it.
  for (auto [name, args] : {std::pair<const char*, Json>{"save_employee", {{"employee", employee("Ada", "Lee")}}},
                            {"get_employee", {{"id", 1}}},
                            {"list_employees", Json::object()}})
    EXPECT_EQ(company.host.invoke(name, args), err("No company is open")) << name;
  company.open(false);
  // The calls are well formed and id 1 doesn't exist, yet this is the answer for each of them, so
  // the payroll switch is looked at before the employee is.
  const auto off = err("Payroll is turned off for this company. Turn it on in Settings.");
  EXPECT_EQ(company.save(employee("Ada", "Lee")), off);
  EXPECT_EQ(company.host.invoke("get_employee", {{"id", 1}}), off);
  EXPECT_EQ(company.host.invoke("list_employees", Json::object()), off);
}

TEST(TestHostEmployees, SavedEmployeesComeBackWithAllTheirKeysAndInListOrder) {
  PayrollCompany company;
  company.open(true);
  Json ada = employee("  Ada ", "smith");
  ada["sin"] = "046 454 286";
  ada["birthDate"] = "1990-04-01";
  ada["postalCode"] = " b3h 1a1 ";
  ada["addressProvince"] = "ns";
  // A claim of 0 is different from no claim. It has to come back as 0, while the provincial claim,
  // left null, comes back null.
  ada["federalClaimCents"] = 0;
  ada["heldCents"] = 5000;
  ada["heldNote"] = " Savings ";
  auto id = company.save(ada);
  ASSERT_TRUE(id.contains("ok")) << id.dump();

  // Starts from the same default record, so the fields left unset are expected back as null, and
  // just the stored form of the changed ones is written over it: spaces trimmed, the SIN reduced
  // to its digits, the postal code and province in capitals.
  Json expected = employee("Ada", "smith");
  expected["id"] = id["ok"];
  expected["sin"] = "046454286";
  expected["birthDate"] = "1990-04-01";
  expected["postalCode"] = "B3H 1A1";
  expected["addressProvince"] = "NS";
  expected["federalClaimCents"] = 0;
  expected["heldCents"] = 5000;
  expected["heldNote"] = "Savings";
  auto got = company.host.ok("get_employee", {{"id", id["ok"]}});
  EXPECT_EQ(got.dump(), expected.dump());  // the same 30 keys in the same order, nulls written

  // The three late keys may be left out; other keys that aren't the record's are ignored.
  Json older = employee("Bea", "Smith");
  older.erase("extraTaxCents");
  older.erase("heldCents");
  older.erase("heldNote");
  older["nickname"] = "B";
  auto bea = company.save(older);
  ASSERT_TRUE(bea.contains("ok")) << bea.dump();
  auto bea_got = company.host.ok("get_employee", {{"id", bea["ok"]}});
  EXPECT_EQ(bea_got["extraTaxCents"], 0);
  EXPECT_EQ(bea_got["heldCents"], 0);
  EXPECT_EQ(bea_got["heldNote"], "");

  // Adams would come first by surname, so this record shows that an employee with a last day is
  // listed after the others.
  Json former = employee("Al", "Adams");
  former["terminationDate"] = "2026-06-30";
  ASSERT_TRUE(company.save(former).contains("ok"));
  std::vector<std::string> names;
  for (const auto& e : company.host.ok("list_employees", Json::object()))
    names.push_back(e["firstName"].get<std::string>() + " " + e["lastName"].get<std::string>());
  // Surnames are compared by character code, where a capital comes before a small letter: "Smith"
  // sorts before "smith", so Bea precedes Ada although her first name is later in the alphabet.
  EXPECT_EQ(names, (std::vector<std::string>{"Bea Smith", "Ada smith", "Al Adams"}));

  // Changing one field sends the whole record back.
  got["phone"] = " 902-555-0100 ";
  // The record read back carries its id, so saving it updates that row and answers with the same
  // id. The count of 3 below confirms that no fourth employee was added.
  EXPECT_EQ(company.save(got), (Json{{"ok", id["ok"]}}));
  EXPECT_EQ(company.host.ok("get_employee", {{"id", id["ok"]}})["phone"], "902-555-0100");
  EXPECT_EQ(company.count(), 3u);
}

TEST(TestHostEmployees, BadInputIsRefusedInTheOrderOfTheChecksWithNoRowWritten) {
  PayrollCompany company;
  company.open(true);
  struct Case {
    const char* key;
    Json value;
    const char* message;
  };
  // The rows must stand in the order in which a save makes its checks, because the loop below
  // relies on it. A new check needs its row at the matching place, not at the end.
  const Case cases[] = {
      {"firstName", " ", "First and last name are required."},
      {"sin", "---", "That social insurance number isn't valid. Check for a typo."},
      {"birthDate", "1990-13-01", "Birth date: enter a valid date."},
      {"hireDate", "2026-02-30", "Hire date: enter a valid date."},
      {"terminationDate", "yesterday", "Last day: enter a valid date."},
      {"terminationDate", "2026-01-04", "The last day can't be before the hire date."},
      {"province", "ON",
       "Payroll supports employees working in Nova Scotia, New Brunswick, Prince Edward Island, and Newfoundland "
       "and Labrador."},
      {"payFrequency", "fortnightly", "Choose a pay frequency."},
      {"payType", "Salary", "Choose hourly or salary."},
      {"vacationPayMode", "later", "Choose how vacation pay is handled."},
      {"payRateCents", -1, "Pay rate and hours can't be negative."},
      {"federalClaimCents", -100, "TD1 claim amounts can't be negative."},
      {"extraTaxCents", -5, "Extra tax per pay can't be negative."},
      {"heldCents", -5, "The amount to hold back each pay can't be negative."},
      {"dentalBenefitsCode", 0, "Choose the dental coverage offered (T4 box 45)."},
      {"vacationRateBp", -1, "Vacation pay rate must be between 0% and 100%."},
  };
  // Case n carries every later case's fault too: only the order of the checks decides.
  for (std::size_t first = 0; first < std::size(cases); ++first) {
    Json record = employee("Ada", "Lee");
    // Runs from the last row down to row first, so that row is written last and wins where two
    // rows share a key. With first = 4, row 5 sets terminationDate to "2026-01-04" and row 4 then
    // replaces it with "yesterday". The test i-- > first also ends correctly at first = 0,
    // although i is unsigned.
    for (std::size_t i = std::size(cases); i-- > first;) record[cases[i].key] = cases[i].value;
    EXPECT_EQ(company.save(record), err(cases[first].message)) << cases[first].key;
  }
  auto missing = employee("Ada", "Lee");
  // An absent key is refused while the arguments are read, with a message naming the field, and
  // not by the checks in the table above.
  missing.erase("payType");
  auto refused = company.save(missing);
  EXPECT_EQ(refused, err("invalid args `employee` for command `save_employee`: missing field `payType`"));
  Json unknown = employee("Ada", "Lee");
  // An otherwise valid record with an id that doesn't exist is refused, not inserted as a new
  // employee.
  unknown["id"] = 999;
  EXPECT_EQ(company.save(unknown), err("Employee not found."));
  EXPECT_EQ(company.host.invoke("get_employee", {{"id", 999}}), err("Employee not found."));
  // Covers the whole test at once: a row left by any refused save above would show up here.
  EXPECT_EQ(company.count(), 0u);
}

TEST(TestHostEmployees, ArgumentsOfTheWrongShapeFailBeforeAnyWork) {
  PayrollCompany company;
  company.open(true);
  EXPECT_EQ(company.host.invoke("save_employee", Json::object()),
            err("invalid args `employee` for command `save_employee`: command save_employee missing required key "
                "employee"));
  // A string of digits isn't converted to a number.
  EXPECT_EQ(company.host.invoke("get_employee", {{"id", "1"}}),
            err("invalid args `id` for command `get_employee`: invalid type: string \"1\", expected i64"));
  Json record = employee("Ada", "Lee");
  // A fraction in a whole-cent field is refused, not rounded.
  record["payRateCents"] = 22.5;
  EXPECT_EQ(company.save(record),
            err("invalid args `employee` for command `save_employee`: invalid type: floating point `22.5`, expected "
                "i64"));
  // A SIN of the wrong type is refused without the value being repeated.
  record = employee("Ada", "Lee");
  record["sin"] = 46454286;
  // The rate's message above quotes the offending 22.5. For a SIN the same kind of mistake must
  // not put the digits in the answer, so the test searches the text and doesn't pin the wording.
  auto refused = company.save(record);
  ASSERT_TRUE(refused.contains("err"));
  EXPECT_EQ(refused["err"].get<std::string>().find("46454286"), std::string::npos) << refused.dump();
  EXPECT_EQ(company.count(), 0u);
}
