// Records read straight from a statement's columns: NULL, zero and empty text stay apart, a value stored as
// another type reads as SQLite converts it, and a row seen under other names reads the same columns.
#include <QHash>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/record_row.h"
#include "data/sqlite_database.h"

namespace {

// An empty `expected` stands for SQL NULL; a stored zero has to come back as a present 0.
struct IntegerCase {
  const char* stored;  // an SQL literal
  std::optional<std::int64_t> expected;
};

struct TextCase {
  const char* stored;
  std::optional<QString> expected;
};

// One row of one column `v` holding `literal`, stepped onto that row.
SqliteStatement rowHolding(SqliteConnection& db, const std::string& literal) {
  // The literal is pasted into the SQL unquoted, so its own spelling decides the stored type: 12
  // is an integer, '12' is text. EXPECT is used because ASSERT cannot return from a function with
  // a result.
  SqliteStatement statement = db.prepare("SELECT " + literal + " AS v");
  EXPECT_TRUE(statement.step());
  return statement;
}

// Covers the four integer readers on the same value, since they differ only in what they do with
// NULL or a missing column.
TEST(StatementRecordRow, IntegersKeepNullApartFromZeroWhateverTheStoredType) {
  SqliteConnection db = SqliteConnection::open(QStringLiteral(":memory:"));
  // SQLite's conversions give the expected numbers: '12' becomes 12, empty text becomes 0, 2.75
  // loses its fraction and becomes 2, and the blob has no leading digits, so it becomes 0. The
  // largest 64-bit value would expose narrowing to 32 bits or a detour through double.
  const std::vector<IntegerCase> cases = {
      {"NULL", std::nullopt}, {"0", 0},     {"-0", 0},    {"7", 7},       {"-1", -1},
      {"9223372036854775807", INT64_MAX}, {"'12'", 12}, {"'0'", 0},     {"''", 0},    {"0.0", 0},
      {"2.75", 2},            {"x'00'", 0},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.stored);
    SqliteStatement statement = rowHolding(db, c.stored);
    const StatementRecordRow row(statement);
    const RecordRowReader reader(row, QStringLiteral("Row"));
    EXPECT_EQ(reader.optionalInt(QStringLiteral("v")), c.expected);
    // NULL turns into 0 here, so this reader alone cannot tell the two apart; the checks around it
    // can.
    EXPECT_EQ(reader.intOrZero(QStringLiteral("v")), c.expected.value_or(0));
    EXPECT_EQ(reader.has(QStringLiteral("v")), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(reader.requiredInt(QStringLiteral("v")), *c.expected);
    } else {
      EXPECT_THROW(reader.requiredInt(QStringLiteral("v")), RecordError);
    }
    // A column the statement does not have reads as absent, just like NULL, and does not throw.
    EXPECT_EQ(reader.optionalInt(QStringLiteral("missing")), std::nullopt);
  }
}

TEST(StatementRecordRow, TextKeepsNullApartFromEmptyText) {
  SqliteConnection db = SqliteConnection::open(QStringLiteral(":memory:"));
  // The unquoted 0 and -12 are stored as integers and must come back as their decimal text.
  const std::vector<TextCase> cases = {
      {"NULL", std::nullopt},
      {"''", QString()},
      {"'IMG_0001.JPG'", QStringLiteral("IMG_0001.JPG")},
      {"'合影 2024'", QStringLiteral("合影 2024")},
      {"0", QStringLiteral("0")},
      {"-12", QStringLiteral("-12")},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.stored);
    SqliteStatement statement = rowHolding(db, c.stored);
    const StatementRecordRow row(statement);
    const RecordRowReader reader(row, QStringLiteral("Row"));
    const std::optional<QString> text = reader.optionalText(QStringLiteral("v"));
    // Asserted so that `*text` below is never read from an empty optional. The optional has to
    // carry the difference from NULL, because Qt compares a null QString equal to an empty one.
    ASSERT_EQ(text.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*text, *c.expected);
      EXPECT_EQ(reader.requiredText(QStringLiteral("v")), *c.expected);
    } else {
      EXPECT_THROW(reader.requiredText(QStringLiteral("v")), RecordError);
    }
  }
}

TEST(StatementRecordRow, AnAliasReadsTheColumnItNamesAndNothingElse) {
  SqliteConnection db = SqliteConnection::open(QStringLiteral(":memory:"));
  // The plain `width` column is a decoy: an alias that fell back to the key's own name would read
  // 5 instead of 0.
  SqliteStatement statement = db.prepare("SELECT 0 AS image_width, NULL AS image_tags, 'a.jpg' AS image_name, 5 AS width");
  ASSERT_TRUE(statement.step());
  const StatementRecordRow row(statement);
  const AliasRecordRow image(row, {{QStringLiteral("width"), QStringLiteral("image_width")},
                                   {QStringLiteral("tags"), QStringLiteral("image_tags")},
                                   {QStringLiteral("name"), QStringLiteral("image_name")}});
  const RecordRowReader reader(image, QStringLiteral("Image"));
  // Comes from image_width; a present zero must not be taken for a missing value.
  EXPECT_EQ(reader.optionalInt(QStringLiteral("width")), std::optional<std::int64_t>(0));
  EXPECT_EQ(reader.optionalText(QStringLiteral("tags")), std::nullopt);
  EXPECT_EQ(reader.requiredText(QStringLiteral("name")), QStringLiteral("a.jpg"));
  EXPECT_EQ(reader.optionalInt(QStringLiteral("image_width")), std::nullopt);  // only through its alias
}

// Keys read in column order, out of it, twice, or hidden by a later column of the same name.
TEST(StatementRecordRow, EachKeyReadsItsOwnColumnWhateverTheOrderAndTheLastOfANameWins) {
  SqliteConnection db = SqliteConnection::open(QStringLiteral(":memory:"));
  // `id` appears twice, as 1 and later as 4, so a lookup that stopped at the first match would
  // return 1.
  SqliteStatement statement = db.prepare("SELECT 1 AS id, 2 AS a, 3 AS b, 4 AS id, 5 AS c");
  ASSERT_TRUE(statement.step());
  // Each list is one sequence of reads. The last one repeats `a` and returns to it after `c`, so a
  // lookup that only moved forward through the columns would fail.
  const std::vector<std::vector<std::pair<const char*, std::int64_t>>> orders = {
      {{"id", 4}, {"a", 2}, {"b", 3}, {"c", 5}},
      {{"a", 2}, {"b", 3}, {"id", 4}, {"c", 5}},
      {{"c", 5}, {"b", 3}, {"a", 2}, {"id", 4}},
      {{"a", 2}, {"a", 2}, {"c", 5}, {"a", 2}, {"b", 3}},
  };
  for (const auto& order : orders) {
    // A new row for each order, so nothing the row may remember from earlier lookups carries over.
    // The statement is not stepped again and still stands on the same values.
    const StatementRecordRow row(statement);
    const RecordRowReader reader(row, QStringLiteral("Row"));
    for (const auto& [key, expected] : order) {
      SCOPED_TRACE(key);
      EXPECT_EQ(reader.requiredInt(QString::fromLatin1(key)), expected);
    }
    // An unknown key must stay absent even after the other columns have been read, and not pick up
    // a neighbour's value.
    EXPECT_EQ(reader.optionalInt(QStringLiteral("d")), std::nullopt);
  }
}

// Maps are stricter than statements: text '12' in a column reads as 12, but the text "3" in a map
// is refused as an integer.
TEST(MapRecordRow, AValueOfAnotherKindStillFailsTheRecordWithItsKey) {
  const QVariantMap map{{QStringLiteral("count"), QStringLiteral("3")}, {QStringLiteral("name"), 7}};
  const MapRecordRow row(map);
  const RecordRowReader reader(row, QStringLiteral("Row"));
  // Returns the exception's text so that the whole message can be compared; a read that fails to
  // throw shows up as "no error".
  const auto message = [](auto read) -> std::string {
    try {
      read();
    } catch (const RecordError& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(message([&] { reader.optionalInt(QStringLiteral("count")); }), "Row: \"count\" must be integer");
  EXPECT_EQ(message([&] { reader.optionalText(QStringLiteral("name")); }), "Row: \"name\" must be text");
  // An absent required key is worded differently from a value of the wrong kind: "must be an
  // integer" against "must be integer".
  EXPECT_EQ(message([&] { reader.requiredInt(QStringLiteral("absent")); }), "Row: \"absent\" must be an integer");
  // The fallback to zero covers only an absent value; one of the wrong kind still throws.
  EXPECT_EQ(message([&] { reader.intOrZero(QStringLiteral("count")); }), "Row: \"count\" must be integer");
  EXPECT_EQ(reader.intOrZero(QStringLiteral("absent")), 0);
}

}  // namespace
