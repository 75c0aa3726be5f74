// Reading the cloud's SVG template list: lenient members, sorting and grouping, and the envelopes refused.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "entity/json_record_reader.h"
#include "jigsaw/data/svg_template.h"

namespace {

// Text that is no JSON object gives an empty object and no error, so a typing mistake in a case
// reads like {}.
QJsonObject objectOf(const char* json) { return QJsonDocument::fromJson(json).object(); }

struct EntryCase {
  const char* json;
  SvgTemplate expected;
};

TEST(JigsawSvgTemplateList, EntriesReadEveryMemberLeniently) {
  // Titles are trimmed and lose one trailing comma, so two commas leave one. A null url falls back
  // to link. Numbers may come as strings of whole digits with a sign or outer spaces, while 3.5,
  // "4.0", "1e2", true and an object all count as 0. The number 5 as a title becomes the text "5".
  const QList<EntryCase> cases = {
      {R"({"id":12,"title":"  春日,  ","url":"http://h/a.svg","photoCount":4,"orderNum":2})",
       {12, "春日", "http://h/a.svg", 4, 2}},
      {R"({"id":"  7 ","title":"双逗号,,","url":null,"link":"http://h/b.svg","photo_count":"4","order_num":"-3"})",
       {7, "双逗号,", "http://h/b.svg", 4, -3}},
      {R"({"id":3.5,"title":5,"photoCount":true,"orderNum":{"a":1}})", {0, "5", "", 0, 0}},
      {R"({"id":"x","photoCount":"4.0","orderNum":"1e2"})", {0, "", "", 0, 0}},
      {R"({})", {0, "", "", 0, 0}},
  };
  for (const EntryCase& c : cases) EXPECT_EQ(SvgTemplate::fromJson(objectOf(c.json)), c.expected) << c.json;
}

TEST(JigsawSvgTemplateList, WritesTheSnakeCaseKeysAndBecomesAnUnparsedTemplate) {
  const SvgTemplate entry{12, "春日", "http://h/a.svg", 4, 2};
  // Reading accepts photoCount as well as photo_count, but writing uses the snake case form alone.
  EXPECT_EQ(entry.toJson(), objectOf(R"({"id":12,"title":"春日","url":"http://h/a.svg","photo_count":4,"order_num":2})"));
  const JigsawTemplate listed = entry.toJigsawTemplate();
  EXPECT_EQ(listed.id, QStringLiteral("svg_12"));
  EXPECT_EQ(listed.name, QStringLiteral("春日"));
  EXPECT_EQ(listed.photoCount, 4);
  EXPECT_EQ(listed.type, TemplateType::svg);
  // Checked before the layout is dereferenced in the lines below.
  ASSERT_NE(listed.svg(), nullptr);
  EXPECT_EQ(listed.svg()->url, QStringLiteral("http://h/a.svg"));
  EXPECT_TRUE(listed.svg()->slots.isEmpty());
  EXPECT_FALSE(listed.svg()->svgContent.has_value());
}

TEST(JigsawSvgTemplateList, SortsByCountOrderAndIdAndGroupsByCount) {
  // Within count 4 the order number decides first and the id breaks ties: id 1 has order 0, then
  // ids 2 and 5 share order 1. The count "2" given as text still lands in group 2, and keys sort
  // as numbers, so 12 comes after 4.
  const QJsonObject envelope = objectOf(R"({"code":"0000","data":[
      {"id":5,"photoCount":4,"orderNum":1},{"id":2,"photoCount":4,"orderNum":1},{"id":9,"photoCount":12,"orderNum":0},
      {"id":1,"photoCount":4,"orderNum":0},{"id":4,"photoCount":"2","orderNum":3}]})");
  const SvgTemplateGroups groups = svgTemplateGroupsFromEnvelope(envelope);
  EXPECT_EQ(groups.keys(), (QList<int>{2, 4, 12}));
  QList<qint64> fourIds;
  for (const SvgTemplate& t : groups.value(4)) fourIds.append(t.id);
  EXPECT_EQ(fourIds, (QList<qint64>{1, 2, 5}));
}

TEST(JigsawSvgTemplateList, EnvelopesWithoutDataListNothingAndIllFormedOnesThrow) {
  // The code "9999" is no failure here: without data the result is an empty map, the same as for
  // an empty or null list.
  for (const char* empty : {R"({"code":"9999","message":"x"})", R"({"code":"0000","data":[]})",
                            R"({"code":"0000","data":null})"})
    EXPECT_TRUE(svgTemplateGroupsFromEnvelope(objectOf(empty)).isEmpty()) << empty;
  // An error code that still carries data lists it.
  EXPECT_EQ(svgTemplateGroupsFromEnvelope(objectOf(R"({"code":"5000","data":[{"id":1,"photoCount":3}]})")).keys(),
            QList<int>{3});
  // In turn: no code, a code that is not a string, data that is no list, and an entry that is no
  // object. The first two throw although their list is empty, so the code's form is checked even
  // when there is nothing to read.
  for (const char* bad : {R"({"data":[]})", R"({"code":1,"data":[]})", R"({"code":"0000","data":{"a":1}})",
                          R"({"code":"0000","data":[1]})"})
    EXPECT_THROW(svgTemplateGroupsFromEnvelope(objectOf(bad)), JsonRecordError) << bad;
}

}  // namespace
