// Reading and writing the account records: the reading rules, the lenient members, the local copy's form
// and the seed-user day count.
#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>

#include "account_fixture.h"
#include "entity/mobile_num_prefix.h"
#include "entity/photog.h"
#include "entity/photog_simple.h"
#include "entity/seed_enable_config.h"
#include "support/manual_clock.h"

namespace account_test {
namespace {

using JsonEdit = std::function<void(QJsonObject&)>;

// Edits a new copy of the sample on each call, so no table row sees the changes of another.
QJsonObject editedAccount(const JsonEdit& edit) {
  QJsonObject json = sampleAccountJson();
  edit(json);
  return json;
}

// Edits a nested object in place.
JsonEdit inMember(const QString& member, const JsonEdit& edit) {
  // toObject() returns a copy, so the edited object has to be inserted again or the change would
  // be lost. The lambda captures by value because it runs after the arguments of this call are
  // gone.
  return [member, edit](QJsonObject& json) {
    QJsonObject nested = json.value(member).toObject();
    edit(nested);
    json.insert(member, nested);
  };
}

// Setting a key to null is not the same as drop(): the key stays in the object, and the tables
// test both forms.
JsonEdit set(const QString& key, const QJsonValue& value) {
  return [key, value](QJsonObject& json) { json.insert(key, value); };
}

JsonEdit drop(const QString& key) {
  return [key](QJsonObject& json) { json.remove(key); };
}

TEST(AccountRecords, ReadsEveryMemberAndWritesThemBack) {
  const Photog account = Photog::fromJson(sampleAccountJson());
  EXPECT_EQ(account.id, 5001);
  EXPECT_EQ(account.sessionToken, QStringLiteral("token-5001-secret"));
  EXPECT_EQ(account.password, QStringLiteral("pw-secret"));
  EXPECT_EQ(account.createTime, 1600000000000LL);  // numeric text
  EXPECT_EQ(account.levelEndTime, 1800000000000LL);
  EXPECT_EQ(account.showContactNum, 0);
  ASSERT_TRUE(account.staff.has_value());
  EXPECT_EQ(account.staff->id, 12);
  // The staff member's time arrives as text as well and is read like the account's.
  EXPECT_EQ(account.staff->lastUpdateTime, 1700000000001LL);
  EXPECT_EQ(account.wallet.balance, 80);
  ASSERT_TRUE(account.level.priceList.has_value());
  // Stops the test here unless there is exactly one price, since first() on an empty list is
  // undefined.
  ASSERT_EQ(account.level.priceList->size(), 1);
  EXPECT_EQ(account.level.priceList->first().priceOld, 129900);
  EXPECT_EQ(account.level.orderNum, 2);

  // What toJson writes reads back to the same account, apart from what the level leaves out.
  Photog expected = account;
  // toJson leaves these three out of the level, so they are cleared in the expected account before
  // the comparison. Another member lost on the way would make the two accounts differ.
  expected.level.priceList.reset();
  expected.level.gradient.reset();
  expected.level.desc.reset();
  EXPECT_EQ(Photog::fromJson(account.toJson()), expected);
}

TEST(AccountRecords, LocalCopyCarriesNoSecretsAndNoLevelExtras) {
  const QJsonObject copy = Photog::fromJson(sampleAccountJson()).localCopyJson();
  EXPECT_FALSE(copy.contains("password"));
  EXPECT_FALSE(copy.contains("sessionToken"));
  const QJsonObject level = copy.value("level").toObject();
  for (const char* left : {"priceList", "gradient", "desc"}) EXPECT_FALSE(level.contains(left)) << left;
  // Shows that the level loses the three named members and not its other descriptive texts.
  EXPECT_TRUE(level.contains("recTitle"));
  EXPECT_EQ(copy.value("staff").toObject().value("id").toInteger(), 12);
  // The same account written with toJson keeps its token, so leaving it out is the work of
  // localCopyJson and the two forms cannot replace each other.
  EXPECT_TRUE(Photog::fromJson(sampleAccountJson()).toJson().contains("sessionToken"));

  QJsonObject withoutStaff = sampleAccountJson();
  withoutStaff.insert("staff", QJsonValue::Null);
  // A missing key would give an undefined value, for which isNull() is false. So this requires the
  // staff key to be written, with null in it.
  EXPECT_TRUE(Photog::fromJson(withoutStaff).localCopyJson().value("staff").isNull());
}

// `edit` changes a fresh sample account and `check` looks at the record read from it.
struct LenientCase {
  const char* name;
  JsonEdit edit;
  std::function<void(const Photog&)> check;
};

TEST(AccountRecords, LenientMembersAndDefaults) {
  // The sample has 0 for showContactNum, so the expected 1 can only be the default. For the seed
  // members the camel-case key wins, and the snake-case key counts when the other is missing or
  // null: isAiSeed false beside is_ai_seed 1 gives 0. Flag text is trimmed and read without regard
  // to case, so "  FALSE " gives 0 and "2" gives 2, while a word such as "yes" gives 0. A blank
  // date or a day count of "abc" reads as no value instead of failing.
  const std::vector<LenientCase> cases = {
      {"showContactNum missing", drop("showContactNum"), [](const Photog& p) { EXPECT_EQ(p.showContactNum, 1); }},
      {"showWxQrCode null", set("showWxQrCode", QJsonValue::Null), [](const Photog& p) { EXPECT_EQ(p.showWxQrCode, 1); }},
      {"is_ai_seed text true", [](QJsonObject& j) { j.remove("isAiSeed"); j.insert("is_ai_seed", "true"); },
       [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 1); }},
      {"is_ai_seed FALSE with blanks", [](QJsonObject& j) { j.remove("isAiSeed"); j.insert("is_ai_seed", "  FALSE "); },
       [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 0); }},
      {"is_ai_seed text 2", [](QJsonObject& j) { j.remove("isAiSeed"); j.insert("is_ai_seed", "2"); },
       [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 2); }},
      {"is_ai_seed yes", [](QJsonObject& j) { j.remove("isAiSeed"); j.insert("is_ai_seed", "yes"); },
       [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 0); }},
      {"isAiSeed null falls back", [](QJsonObject& j) { j.insert("isAiSeed", QJsonValue::Null); j.insert("is_ai_seed", true); },
       [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 1); }},
      {"isAiSeed wins over is_ai_seed", [](QJsonObject& j) { j.insert("isAiSeed", false); j.insert("is_ai_seed", 1); },
       [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 0); }},
      {"both seed flags missing", drop("isAiSeed"), [](const Photog& p) { EXPECT_EQ(p.isAiSeed, 0); }},
      {"aiSeedSince blanks", set("aiSeedSince", "   "), [](const Photog& p) { EXPECT_FALSE(p.aiSeedSince); }},
      {"ai_seed_since trimmed", [](QJsonObject& j) { j.remove("aiSeedSince"); j.insert("ai_seed_since", " 2026-01-02 "); },
       [](const Photog& p) { EXPECT_EQ(p.aiSeedSince, QStringLiteral("2026-01-02")); }},
      {"aiSeedDay text with blanks", set("aiSeedDay", " 12 "), [](const Photog& p) { EXPECT_EQ(p.aiSeedDay, 12); }},
      {"aiSeedDay abc", set("aiSeedDay", "abc"), [](const Photog& p) { EXPECT_FALSE(p.aiSeedDay); }},
      {"ai_seed_day number", [](QJsonObject& j) { j.remove("aiSeedDay"); j.insert("ai_seed_day", 7); },
       [](const Photog& p) { EXPECT_EQ(p.aiSeedDay, 7); }},
      {"lastUpdateTime numeric text", set("lastUpdateTime", "1700000000000"),
       [](const Photog& p) { EXPECT_EQ(p.lastUpdateTime, 1700000000000LL); }},
      {"levelEndTime missing", drop("levelEndTime"), [](const Photog& p) { EXPECT_FALSE(p.levelEndTime); }},
      {"staff null", set("staff", QJsonValue::Null), [](const Photog& p) { EXPECT_FALSE(p.staff); }},
      {"staff without roles", inMember("staff", drop("roles")),
       [](const Photog& p) { ASSERT_TRUE(p.staff); EXPECT_EQ(p.staff->roles, QString()); }},
      {"level without seed and recommend flags", inMember("level", [](QJsonObject& l) { l.remove("isSeed"); l.remove("isRecommend"); }),
       [](const Photog& p) { EXPECT_EQ(p.level.isSeed, 0); EXPECT_EQ(p.level.isRecommend, 0); }},
      {"optional members missing", [](QJsonObject& j) { for (const char* k : {"sessionToken", "gender", "province", "wxQrCode"}) j.remove(k); },
       [](const Photog& p) { EXPECT_FALSE(p.sessionToken); EXPECT_FALSE(p.gender); EXPECT_FALSE(p.province); EXPECT_FALSE(p.wxQrCode); }},
  };
  for (const LenientCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An ASSERT inside a check returns from that lambda alone, so the loop still goes on to the
    // remaining rows.
    c.check(Photog::fromJson(editedAccount(c.edit)));
  }
}

// An edit that must make reading throw, with the name the error has to mention.
struct BrokenCase {
  const char* name;
  JsonEdit edit;
  const char* member;  // named in the message
};

TEST(AccountRecords, BrokenMembersFailTheWholeRecord) {
  // These members are strict where the ones above are lenient. Time members accept numeric text,
  // but id "5001" and gender "1" are refused. An optional member may be missing, yet one present
  // with the wrong type, such as sessionToken 5, still fails. An error in a nested record fails
  // the whole account and names the inner member; a price that is no object has no member to name,
  // so the message says LevelPrice.
  const std::vector<BrokenCase> cases = {
      {"mobileNum missing", drop("mobileNum"), "mobileNum"},
      {"id as text", set("id", "5001"), "id"},
      {"id with a fraction", set("id", 5001.5), "id"},
      {"nickname as number", set("nickname", 7), "nickname"},
      {"lastUpdateTime abc", set("lastUpdateTime", "abc"), "lastUpdateTime"},
      {"createTime flag", set("createTime", true), "createTime"},
      {"levelEndTime abc", set("levelEndTime", "abc"), "levelEndTime"},
      {"gender as text", set("gender", "1"), "gender"},
      {"wallet missing", drop("wallet"), "wallet"},
      {"level as list", set("level", QJsonArray{}), "level"},
      {"level tag as number", inMember("level", set("tag", 3)), "tag"},
      {"level price not an object", inMember("level", set("priceList", QJsonArray{1})), "LevelPrice"},
      {"level price without time", inMember("level", [](QJsonObject& l) {
         // The price is a copy taken out of a copied list, so the shortened price goes back in a
         // new list of one.
         QJsonObject price = l.value("priceList").toArray().first().toObject();
         price.remove("time");
         l.insert("priceList", QJsonArray{price});
       }), "time"},
      {"staff without id", inMember("staff", drop("id")), "id"},
      {"staff createTime abc", inMember("staff", set("createTime", "abc")), "createTime"},
      {"wallet without balance", inMember("wallet", drop("balance")), "balance"},
      {"sessionToken as number", set("sessionToken", 5), "sessionToken"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      Photog::fromJson(editedAccount(c.edit));
      // Reached when nothing was thrown. An exception of another type is not caught here and fails
      // the test as a whole.
      ADD_FAILURE() << "read without failure";
    } catch (const JsonRecordError& error) {
      EXPECT_TRUE(error.message().contains(QLatin1String(c.member))) << error.message().toStdString();
    }
  }
  EXPECT_THROW(Photog::fromJson(QJsonValue("not an object")), JsonRecordError);
}

TEST(AccountRecords, SmallRecordsOfTheSignIn) {
  // mobileNum is the optional member of this small record: left out it reads as empty, but given
  // as a number it throws. A missing avatar throws as well.
  const PhotogSimple simple = PhotogSimple::fromJson(QJsonObject{{"id", 7}, {"avatar", "a"}, {"nickname", "n"}});
  EXPECT_EQ(simple.id, 7);
  EXPECT_FALSE(simple.mobileNum);
  EXPECT_THROW(PhotogSimple::fromJson(QJsonObject{{"id", 7}, {"nickname", "n"}}), JsonRecordError);
  EXPECT_THROW(PhotogSimple::fromJson(QJsonObject{{"id", 7}, {"avatar", "a"}, {"nickname", "n"}, {"mobileNum", 1}}),
               JsonRecordError);

  const MobileNumPrefix prefix = MobileNumPrefix::fromJson(QJsonObject{{"prefix", "852"}, {"name", "中国香港"}});
  EXPECT_EQ(prefix, (MobileNumPrefix{"852", "中国香港"}));
  // The prefix must be text; the number 852 is refused and not converted.
  EXPECT_THROW(MobileNumPrefix::fromJson(QJsonObject{{"prefix", 852}, {"name", "中国香港"}}), JsonRecordError);
}

// `status` is the value expected after reading, `enabled` what follows from it together with icon
// and url.
struct SeedCase {
  const char* name;
  QJsonObject json;
  qint64 status;
  bool enabled;
};

TEST(AccountRecords, SeedEnableConfigIsReadLeniently) {
  // Enabled needs status 1 and both icon and url non-empty. Status 2 is kept as 2 but does not
  // enable, and "abc" or null becomes 0. An icon given as the number 5 still counts as present, so
  // nothing in this table makes reading throw.
  const std::vector<SeedCase> cases = {
      {"status as text", {{"status", "1"}, {"icon", "a"}, {"url", "b"}}, 1, true},
      {"status as number", {{"status", 1}, {"icon", "a"}, {"url", "b"}}, 1, true},
      {"empty icon", {{"status", 1}, {"icon", ""}, {"url", "b"}}, 1, false},
      {"missing url", {{"status", 1}, {"icon", "a"}}, 1, false},
      {"status abc", {{"status", "abc"}, {"icon", "a"}, {"url", "b"}}, 0, false},
      {"status 2", {{"status", 2}, {"icon", "a"}, {"url", "b"}}, 2, false},
      {"status null", {{"status", QJsonValue::Null}, {"icon", "a"}, {"url", "b"}}, 0, false},
      {"icon as number", {{"status", 1}, {"icon", 5}, {"url", "b"}}, 1, true},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SeedEnableConfig config = SeedEnableConfig::fromJson(c.json);
    EXPECT_EQ(config.status, c.status);
    EXPECT_EQ(config.enabled(), c.enabled);
  }
}

// The two stored inputs of the day count and the number expected on screen, where nullopt means
// that there is nothing to show.
struct SeedDayCase {
  const char* name;
  std::optional<qint64> aiSeedDay;
  std::optional<QString> aiSeedSince;
  std::optional<qint64> shown;
};

TEST(AccountRecords, SeedDayCountsCalendarDaysFromOne) {
  // Today is 7 March 2026, late in the local evening.
  const ManualClock clock(QDateTime(QDate(2026, 3, 7), QTime(23, 30)));
  // A positive stored day count is used as it is: 30 wins even over a date in the future. With 0,
  // a negative count or none, the day comes from the date as the difference in calendar days plus
  // one. From 7 February to 7 March are 28 days, which gives 29; tomorrow would give 0, so nothing
  // is shown. From 01:00 yesterday to 23:30 today are 46.5 hours, yet the answer is 2, because the
  // dates count and not the rounded hours.
  const std::vector<SeedDayCase> cases = {
      {"today", 0, "2026-03-07", 1},
      {"yesterday", 0, "2026-03-06", 2},
      {"tomorrow", 0, "2026-03-08", std::nullopt},
      {"a month ago", std::nullopt, "2026-02-07", 29},
      {"date-time without zone", std::nullopt, "2026-03-06T01:00:00", 2},
      {"day count wins", 30, "2026-03-08", 30},
      {"negative day count falls back", -3, "2026-03-07", 1},
      {"no date", 0, std::nullopt, std::nullopt},
      {"not a date", 0, "soon", std::nullopt},
  };
  for (const SeedDayCase& c : cases) {
    SCOPED_TRACE(c.name);
    Photog account = Photog::fromJson(sampleAccountJson());
    // Both inputs are overwritten, empty values included, so the sample's own day 6 and start date
    // cannot answer for a row.
    account.aiSeedDay = c.aiSeedDay;
    account.aiSeedSince = c.aiSeedSince;
    // The clock is passed in, which keeps the expected numbers the same on whatever day the test
    // runs.
    EXPECT_EQ(account.displayAiSeedDay(clock), c.shown);
  }
}

}  // namespace
}  // namespace account_test
