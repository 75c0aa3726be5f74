// Reading the information services' records: required members and their types, lenient members, and the
// labels of ID photo specifications.
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "entity/advertisement.h"
#include "entity/helper_doc_item.h"
#include "entity/id_photo_spec.h"
#include "entity/ipv6_ping_data.h"
#include "entity/json_record_reader.h"
#include "entity/version.h"
#include "entity/version_detail.h"

namespace {

// Text that is no JSON object gives an empty object and no error, so a typing mistake in a test's
// literal shows up as missing members.
QJsonObject parse(const char* json) { return QJsonDocument::fromJson(json).object(); }

// A complete, valid record. The tests copy it and spoil one member at a time, so a failure can be
// traced to that member.
const QJsonObject kVersion{{"id", 3},        {"platform", "linux"}, {"version", 42},     {"versionName", "1.2.0"},
                           {"desc", "说明"}, {"downUrl", "http://d"}, {"videoUrl", QJsonValue::Null},
                           {"reviewStatus", 1}, {"activeStatus", 1}, {"createTime", "1700000000000"}};

TEST(CloudRecords, AVersionNeedsEveryMemberButTheVideoUrl) {
  const Version version = Version::fromJson(kVersion);
  EXPECT_EQ(version.version, 42);
  // The record holds this number as a text; createTime accepts whole numbers in either form.
  EXPECT_EQ(version.createTime, 1700000000000);
  EXPECT_EQ(version.videoUrl, std::nullopt);
  QJsonObject withoutVideo = kVersion;
  withoutVideo.remove("videoUrl");
  EXPECT_NO_THROW(Version::fromJson(withoutVideo));

  // The keys come from the record itself, so a member added to kVersion is checked as required
  // without further work. An optional one has to be skipped here like videoUrl.
  for (const QString& key : kVersion.keys()) {
    if (key == QLatin1String("videoUrl")) continue;
    QJsonObject missing = kVersion;
    missing.remove(key);
    EXPECT_THROW(Version::fromJson(missing), JsonRecordError) << key.toStdString();
  }
  // Leniency is per member: id refuses the text "3" although createTime reads numeric texts, and
  // 4.5 is refused, not cut down to 4. videoUrl may be absent or null, but a number in its place
  // is still an error.
  const struct {
    const char* key;
    QJsonValue value;
  } wrongTypes[] = {{"id", "3"}, {"version", 4.5}, {"platform", 1}, {"createTime", "abc"}, {"createTime", true}, {"videoUrl", 5}};
  for (const auto& c : wrongTypes) {
    QJsonObject wrong = kVersion;
    wrong.insert(c.key, c.value);
    EXPECT_THROW(Version::fromJson(wrong), JsonRecordError) << c.key;
  }
  // A value that is no object at all fails with the same error type as a bad member.
  EXPECT_THROW(Version::fromJson(QJsonArray{}), JsonRecordError);
}

TEST(CloudRecords, TheErrorNamesTheRecordAndTheMember) {
  QJsonObject wrong = kVersion;
  wrong.insert("createTime", "abc");
  try {
    Version::fromJson(wrong);
    FAIL() << "no error";
  } catch (const JsonRecordError& error) {
    // The message names the record, the quoted member, the type expected and the type found.
    EXPECT_EQ(error.message(), QStringLiteral("读取 Version 失败：字段 \"createTime\" 应为整数或整数文本，实为文本"));
  }
}

TEST(CloudRecords, DetailsDocumentsAndPingsReadTheirOptionalMembers) {
  const VersionDetail detail = VersionDetail::fromJson(parse(R"({"id":1,"versionId":3,"title":"t","content":null})"));
  // A null member and an absent one read the same. A value of the wrong type still throws, as the
  // imageUrl of 7 shows.
  EXPECT_EQ(detail.content, std::nullopt);
  EXPECT_EQ(detail.imageUrl, std::nullopt);
  EXPECT_THROW(VersionDetail::fromJson(parse(R"({"id":1,"versionId":3,"title":"t","imageUrl":7})")), JsonRecordError);

  // The id is kept as text. A number is turned into its digits, while "0008" keeps the zeros that
  // a detour through a number would lose.
  EXPECT_EQ(HelperDocItem::fromJson(parse(R"({"id":8,"name":"n","url":"u"})")).id, "8");
  EXPECT_EQ(HelperDocItem::fromJson(parse(R"({"id":"0008","name":"n","url":"u"})")).id, "0008");
  EXPECT_THROW(HelperDocItem::fromJson(parse(R"({"id":"1","name":"n"})")), JsonRecordError);

  const Ipv6PingData ping = Ipv6PingData::fromJson(parse(R"({"reachable":true,"latencyMs":12.6,"error":null})"));
  EXPECT_TRUE(ping.reachable);
  // 12.6 is rounded to the nearest whole number; cutting it off would give 12.
  EXPECT_EQ(ping.latencyMs, 13);
  // Neither member converts from text: "true" is no boolean here and "5" no number, even though
  // latencyMs may be absent.
  EXPECT_THROW(Ipv6PingData::fromJson(parse(R"({"reachable":"true"})")), JsonRecordError);
  EXPECT_THROW(Ipv6PingData::fromJson(parse(R"({"reachable":false,"latencyMs":"5"})")), JsonRecordError);
}

TEST(CloudRecords, AdvertsReadEitherSpellingAndNeverFail) {
  // The createTime "x" makes a Version throw, but here it is tolerated.
  const Advertisement snake = Advertisement::fromJson(parse(R"({"title":"t","image_url":"i","jump_url":"j","createTime":"x"})"));
  EXPECT_EQ(snake.imageUrl, "i");
  EXPECT_EQ(snake.jumpUrl, "j");
  // The null imageUrl and the absent title both become empty texts, so a caller cannot tell the
  // two apart.
  const Advertisement empty = Advertisement::fromJson(parse(R"({"imageUrl":null})"));
  EXPECT_EQ(empty.title, "");
  EXPECT_EQ(empty.imageUrl, "");
}

// The label needs both sides of a unit and prefers millimetres: the first row has both units and
// shows 35×45mm. A specification is selectable only with two positive pixel sizes and without the
// custom mark. In the fourth row 295.6 rounds to 296 and -0.4 to 0, so there is neither a label
// nor a choice. Unreadable sizes count as absent and do not throw.
TEST(CloudRecords, IdPhotoSpecificationsReadSizesLenientlyAndLabelThem) {
  const struct {
    const char* json;
    std::optional<qint64> widthPx;
    QString sizeLabel;
    QString comboLabel;
    bool selectable;
  } cases[] = {
      {R"({"id":"1","name":"一寸","widthMm":35.0,"heightMm":45.0,"widthPx":295,"heightPx":413})", 295, "35×45mm",
       "一寸 (35×45mm)", true},
      {R"({"id":"2","name":"二寸","widthMm":35,"heightMm":49.5})", std::nullopt, "35×49.5mm", "二寸 (35×49.5mm)", false},
      {R"({"id":"3","name":"像素","widthPx":"295","heightPx":413})", 295, "295×413px", "像素 (295×413px)", true},
      {R"({"id":"4","name":"四舍五入","widthPx":295.6,"heightPx":-0.4})", 296, "", "四舍五入", false},
      {R"({"id":"5","name":"半宽","widthMm":35})", std::nullopt, "", "半宽", false},
      {R"({"id":"6","name":"自定义","widthPx":295,"heightPx":413,"custom":true})", 295, "295×413px", "自定义 (295×413px)", false},
      {R"({"id":"7","name":"坏值","widthPx":"abc","heightPx":true,"widthMm":"3.5","heightMm":"x"})", std::nullopt, "", "坏值", false},
      {R"({"id":"8","name":"零","widthPx":0,"heightPx":413,"custom":null})", 0, "", "零", false},
  };
  for (const auto& c : cases) {
    const IdPhotoSpec spec = IdPhotoSpec::fromJson(parse(c.json));
    EXPECT_EQ(spec.widthPx, c.widthPx) << c.json;
    EXPECT_EQ(spec.sizeLabel(), c.sizeLabel) << c.json;
    EXPECT_EQ(spec.comboLabel(), c.comboLabel) << c.json;
    EXPECT_EQ(spec.selectable(), c.selectable) << c.json;
  }
  EXPECT_EQ(IdPhotoSpec::fromJson(parse(R"({"id":"1","name":"n","category":null})")).category, "other");
  EXPECT_EQ(IdPhotoSpec::fromJson(parse(R"({"id":"1","name":"n","category":"visa"})")).category, "visa");
  // Spaces around a size are ignored, unlike in parseDecimalInteger, which refuses " 1".
  EXPECT_EQ(IdPhotoSpec::fromJson(parse(R"({"id":"1","name":"n","widthMm":" 2.5 "})")).widthMm, 2.5);
  // The leniency ends with the sizes: a numeric id throws here although HelperDocItem accepts one,
  // and custom may be null but not a text.
  EXPECT_THROW(IdPhotoSpec::fromJson(parse(R"({"id":1,"name":"n"})")), JsonRecordError);
  EXPECT_THROW(IdPhotoSpec::fromJson(parse(R"({"id":"1","name":"n","custom":"yes"})")), JsonRecordError);
}

// What counts is the value, not the notation: 5.0 is whole and prints as "5". 1e300 has no
// fraction either, but it does not fit into a qint64 and so gives nullopt. Null prints as "null",
// an undefined value as an empty text.
TEST(JsonRecordReaderTest, WholeNumbersTextsAndNumericTexts) {
  const struct {
    QJsonValue value;
    QString text;
    std::optional<qint64> whole;
  } cases[] = {
      {5, "5", 5},          {5.0, "5", 5},          {-7, "-7", -7},          {2.5, "2.5", std::nullopt},
      {"x", "x", std::nullopt}, {true, "true", std::nullopt}, {QJsonValue::Null, "null", std::nullopt},
      {1e300, "1e+300", std::nullopt}, {QJsonValue(QJsonValue::Undefined), "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jsonValueText(c.value), c.text);
    EXPECT_EQ(jsonWholeNumber(c.value), c.whole) << c.text.toStdString();
  }
  // A sign is allowed but needs digits after it, and neither spaces nor a decimal point are
  // accepted. The last text has 20 digits where a qint64 holds at most 19, and it gives nullopt
  // instead of a wrapped number.
  const struct {
    const char* text;
    std::optional<qint64> parsed;
  } numeric[] = {{"1700000000000", 1700000000000}, {"-3", -3}, {"+4", 4}, {" 1", std::nullopt}, {"1.0", std::nullopt},
                 {"", std::nullopt}, {"-", std::nullopt}, {"99999999999999999999", std::nullopt}};
  for (const auto& c : numeric) EXPECT_EQ(parseDecimalInteger(QString::fromLatin1(c.text)), c.parsed) << c.text;
}

}  // namespace
