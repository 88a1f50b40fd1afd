/*
 * Checks how the text of a call's arguments becomes typed values, and the exact messages when it
 * can't. It goes in two steps: Args::parse takes the whole text and refuses whatever is not a
 * single JSON object, then get reads one key as the type asked for. A failure in the first step
 * names only the command, one in the second names the key as well. Sample and read_record show how
 * a record type is read field by field.
 */
#include <gtest/gtest.h>

#include "commands/args.hpp"

using namespace commands;

namespace {

// Has one field of each kind: left out, note reads as none, while a missing name fails the read.
struct Sample {
  std::string name;
  std::optional<std::string> note;
  std::int64_t amount_cents = 0;
};

// Keys are those of the JSON, so amountCents fills amount_cents. The text given to Fields is what
// the message says was expected when the value is no object.
json_read::Read<void> read_record(const Json& value, Sample& out) {
  return json_read::Fields(value, "struct Sample")
      .get("name", out.name)
      .get("note", out.note)
      .get("amountCents", out.amount_cents)
      .done();
}

std::string reason_of(const Result<Args>& args) { return args ? "" : args.error().message(); }

// Gives the message of whichever step failed first, parsing or reading. Success gives an empty
// text, so a value that should have been refused shows up as a mismatch.
template <class T>
std::string read_failure(const std::string& text, const std::string& key) {
  auto args = Args::parse("set_backup_folder", text);
  if (!args) return args.error().message();
  auto value = args->get<T>(key);
  return value ? "" : value.error().message();
}

}  // namespace

TEST(Args, FailureTextsNameKeyCommandAndReason) {
  const std::string prefix = "invalid args `folder` for command `set_backup_folder`: ";
  struct Case {
    std::string text;
    std::string expected;
  };
  // Required text.
  for (const auto& c : std::vector<Case>{
           {"{}", prefix + "command set_backup_folder missing required key folder"},
           {R"({"folder": null})", prefix + "invalid type: null, expected a string"},
           {R"({"folder": 5})", prefix + "invalid type: integer `5`, expected a string"},
           {R"({"folder": true})", prefix + "invalid type: boolean `true`, expected a string"},
           {R"({"folder": [1]})", prefix + "invalid type: sequence, expected a string"},
           {R"({"folder": {}})", prefix + "invalid type: map, expected a string"},
       })
    EXPECT_EQ(read_failure<std::string>(c.text, "folder"), c.expected) << c.text;

  // Numbers out of range are values of the wrong range; a fraction is the wrong type.
  EXPECT_EQ(read_failure<std::uint32_t>(R"({"folder": -1})", "folder"),
            prefix + "invalid value: integer `-1`, expected u32");
  // One more than the largest u32, 4294967295; cut to 32 bits it would read as 0.
  EXPECT_EQ(read_failure<std::uint32_t>(R"({"folder": 4294967296})", "folder"),
            prefix + "invalid value: integer `4294967296`, expected u32");
  // This is 2^64 - 1, which fits an unsigned 64-bit integer but not a signed one, where it could
  // turn into -1.
  EXPECT_EQ(read_failure<std::int64_t>(R"({"folder": 18446744073709551615})", "folder"),
            prefix + "invalid value: integer `18446744073709551615`, expected i64");
  // A fraction is refused, not rounded to 1 or 2.
  EXPECT_EQ(read_failure<std::int64_t>(R"({"folder": 1.5})", "folder"),
            prefix + "invalid type: floating point `1.5`, expected i64");
}

TEST(Args, OptionalArgumentsReadAbsentAndNullAsNone) {
  // In the third text the object has a key, but not the one asked for, which counts as absent.
  for (std::string text : {"{}", R"({"folder": null})", R"({"other": 3})"}) {
    auto args = Args::parse("set_backup_folder", text);
    ASSERT_TRUE(args) << text;
    auto folder = args->get<std::optional<std::string>>("folder");
    ASSERT_TRUE(folder) << text;
    EXPECT_FALSE(folder->has_value()) << text;
  }
  // Optional covers only absent and null; a value of the wrong type is still an error and doesn't
  // read as none.
  auto args = Args::parse("set_backup_folder", R"({"folder": 7})");
  ASSERT_TRUE(args);
  EXPECT_EQ(args->get<std::optional<std::string>>("folder").error().message(),
            "invalid args `folder` for command `set_backup_folder`: invalid type: integer `7`, expected a string");
}

TEST(Args, ExtremeIntegersReadExactly) {
  // The ends of the ranges. A detour through a double would round 9223372036854775807 up to 2^63,
  // which no longer fits.
  auto args = Args::parse("x_command", R"({"a": 9223372036854775807, "b": -9223372036854775808, "c": 4294967295})");
  ASSERT_TRUE(args);
  EXPECT_EQ(*args->get<std::int64_t>("a"), INT64_MAX);
  EXPECT_EQ(*args->get<std::int64_t>("b"), INT64_MIN);
  EXPECT_EQ(*args->get<std::uint32_t>("c"), 4294967295u);
}

TEST(Args, RecordsReadTheirFieldsByKey) {
  // The backslashes are JSON escapes within a raw string, so the name holds real quotes and a line
  // break. The unknown key is passed over.
  auto args = Args::parse("save_sample", R"({"sample": {"name": "A \"q\"\n", "amountCents": -5, "ignored": 1}})");
  ASSERT_TRUE(args);
  auto sample = args->get<Sample>("sample");
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->name, "A \"q\"\n");
  EXPECT_FALSE(sample->note);
  EXPECT_EQ(sample->amount_cents, -5);

  // Parsing succeeds here, as the text is an object; the missing field is found only when the
  // record is read.
  auto missing = Args::parse("save_sample", R"({"sample": {"amountCents": 1}})")->get<Sample>("sample");
  EXPECT_EQ(missing.error().message(), "invalid args `sample` for command `save_sample`: missing field `name`");
  auto wrong = Args::parse("save_sample", R"({"sample": [1]})")->get<Sample>("sample");
  EXPECT_EQ(wrong.error().message(),
            "invalid args `sample` for command `save_sample`: invalid type: sequence, expected struct Sample");
}

TEST(Args, ARecordRepeatingAKeyIsRefused) {
  auto args =
      Args::parse("save_sample", R"({"sample": {"name": "a", "name": "b", "amountCents": 1}, "other": {"x": 1}})");
  // The repeated key doesn't fail the parse. It is refused at the read, where keeping either "a"
  // or "b" would be a silent choice.
  ASSERT_TRUE(args) << reason_of(args);
  auto sample = args->get<Sample>("sample");
  ASSERT_FALSE(sample);
  EXPECT_EQ(sample.error().message(), "invalid args `sample` for command `save_sample`: duplicate field `name`");
  // Other arguments of the same call are unaffected.
  EXPECT_TRUE(args->get<Json>("other"));
}

// Arguments are one JSON object or the call fails: never read as no arguments at all, which
// would let an optional argument (a lock date) read as none.
TEST(Args, TextThatIsNotAnObjectFailsTheCall) {
  // Names no key, because the call fails before one is looked up.
  const std::string prefix = "invalid args for command `set_locked_through`: ";
  struct Case {
    std::string text;
    std::string reason;
  };
  // Reading this with one nested call per level could use up the stack, so the depth has to be
  // limited.
  std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The object is the first level and the brackets add 64, which makes 65, one too many. With 63
  // brackets, as at the end, it is exactly 64.
  std::string deep_record = R"({"date": )" + std::string(64, '[') + std::string(64, ']') + "}";
  for (const auto& c : std::vector<Case>{
           {"[1,2]", "invalid type: sequence, expected a map"},
           {"null", "invalid type: null, expected a map"},
           {"\"2024-12-31\"", "invalid type: string \"2024-12-31\", expected a map"},
           {"\xEF\xBB\xBF{\"date\": \"2024-12-31\"}", "a byte-order mark stands before the arguments, expected a map"},
           {deep, "nested more than 64 levels deep, expected a map of arguments"},
           {deep_record, "nested more than 64 levels deep, expected a map of arguments"},
       }) {
    auto args = Args::parse("set_locked_through", c.text);
    // Prints only the first 40 characters, since one of the texts is 200000 long.
    ASSERT_FALSE(args) << c.text.substr(0, 40);
    EXPECT_EQ(args.error().message(), prefix + c.reason);
  }
  // Nothing, a cut-off object and two objects in a row. After the prefix comes the JSON library's
  // own wording, so only its start is compared.
  for (std::string broken : {"", "{broken", "{} {}"}) {
    auto args = Args::parse("set_locked_through", broken);
    ASSERT_FALSE(args) << broken;
    EXPECT_TRUE(args.error().message().starts_with(prefix + "[json.exception.parse_error")) << args.error().message();
  }
  // As deep as a record of the command interface ever goes is fine.
  EXPECT_TRUE(Args::parse("set_locked_through", R"({"date": )" + std::string(63, '[') + std::string(63, ']') + "}"));
}
