// The ID-photo specification payload in its forms (a bare list, a map with either list name, with and without
// categories, as JSON text), what is offered, the category order and labels, the search, and the store that
// keeps the first usable answer.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "entity/json_record_reader.h"
#include "portrait_matting/service/id_photo_spec_service.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// Builds specification payloads in memory, runs them through the parser and compares the outcome
// as plain lists of ids, so a mismatch prints readable names. The builder leaves the category key
// out when given an undefined value, and its default size of 295 x 413 makes an entry selectable.
// The parsing tests share no state. The store test keeps its request counter, answer and failure
// switch in locals that the fetch callback reads by reference, so its steps depend on their order.
QJsonObject spec(const QString& id, const QString& name, const QJsonValue& category, const QJsonValue& width = 295,
                 const QJsonValue& height = 413, bool custom = false) {
  QJsonObject object{{"id", id}, {"name", name}, {"widthPx", width}, {"heightPx", height}, {"custom", custom}};
  if (!category.isUndefined()) object.insert("category", category);
  return object;
}

// Keeps the order of the input, so comparing the result checks the order of the specifications as
// well as which ones are present.
QStringList ids(const QList<IdPhotoSpec>& specs) {
  QStringList found;
  for (const IdPhotoSpec& entry : specs) found << entry.id;
  return found;
}

QStringList categoryIds(const QList<IdPhotoCategory>& categories) {
  QStringList found;
  for (const IdPhotoCategory& category : categories) found << category.id;
  return found;
}

TEST(IdPhotoSpecsConfig, ABareListInfersBuiltInCategoriesFirstThenUnknownOnes) {
  // Seven maps and one string: the string is dropped without failing the payload, which is why
  // seven specifications remain. Entry 4 has no category at all and lands in "other".
  const QJsonArray list{spec("1", "驾驶证", "license"), spec("2", "签证", "visa"), spec("3", "一寸", "standard"),
                        spec("4", "其它", QJsonValue::Undefined), spec("5", "学籍", "school"), "not a map",
                        spec("6", "考试", "exam"), spec("7", "社保", "social_card")};
  const IdPhotoSpecsConfig config = IdPhotoSpecsConfig::parseConfigPayload(list);
  // The built-in ids standard, exam, visa and other come first in a fixed order, although the list
  // starts with license and visa. The remaining ids follow in the order in which they first
  // appear: license, school, social_card.
  EXPECT_EQ(categoryIds(config.categories),
            (QStringList{"standard", "exam", "visa", "other", "license", "school", "social_card"}));
  QStringList labels;
  for (const IdPhotoCategory& category : config.categories) labels << category.label;
  // license has a label of its own even though it is not among the leading ids. school and
  // social_card have none, so the first takes the placeholder and the second takes it with a
  // number to stay distinct.
  EXPECT_EQ(labels, (QStringList{"常用标准", "考试报名", "签证护照", "其他", "驾驶证", "未分类", "未分类 2"}))
      << "every tab in Chinese, never a raw id, and no two alike";
  EXPECT_EQ(config.categoryLabel("license"), QStringLiteral("驾驶证"));
  EXPECT_EQ(config.categoryLabel("school"), QStringLiteral("未分类"));
  // An id that occurs nowhere in the payload still gets the placeholder, so a caller needs no
  // check before asking for a label.
  EXPECT_EQ(config.categoryLabel("never_listed"), QStringLiteral("未分类"));
  EXPECT_EQ(config.specs.size(), 7);
}

TEST(IdPhotoSpecsConfig, MapPayloadsReadEitherListAndTheirCategories) {
  const QJsonArray specs{spec("a", "一寸", "standard")};
  const QJsonArray photoSpecs{spec("b", "护照", "document"), spec("c", "签证", "visa")};
  // The tabs column holds the result of selectableCategories(). It differs from the categories
  // column when a listed category has no specification to show.
  struct Case {
    const char* what;
    QJsonValue payload;
    QStringList specIds;
    QStringList categories;
    QStringList tabs;
  };
  // Relabels the built-in visa, names an exam category that no entry of photoSpecs uses, and ends
  // with a string that must be skipped.
  const QJsonArray listed{QJsonObject{{"id", "visa"}, {"label", "出国"}}, QJsonObject{{"id", "exam"}, {"label", "考"}},
                          "skipped"};
  // The two list names are never merged: specs is taken when it is a list, and a null one counts
  // as absent. In the case with listed categories the parser adds none of its own, so "b" stays in
  // specs although its category, document, gets no tab. A wrong type, blank text or a number gives
  // an empty configuration and no exception.
  const Case cases[] = {
      {"photoSpecs alone", QJsonObject{{"photoSpecs", photoSpecs}}, {"b", "c"}, {"document", "visa"}, {"document", "visa"}},
      {"specs wins", QJsonObject{{"specs", specs}, {"photoSpecs", photoSpecs}}, {"a"}, {"standard"}, {"standard"}},
      {"null specs fall back", QJsonObject{{"specs", QJsonValue()}, {"photoSpecs", photoSpecs}}, {"b", "c"},
       {"document", "visa"}, {"document", "visa"}},
      {"empty categories fall back", QJsonObject{{"specs", specs}, {"categories", QJsonArray()}}, {"a"}, {"standard"},
       {"standard"}},
      {"listed categories kept, tabs filtered", QJsonObject{{"photoSpecs", photoSpecs}, {"categories", listed}},
       {"b", "c"}, {"visa", "exam"}, {"visa"}},
      {"specs not a list", QJsonObject{{"specs", "x"}}, {}, {}, {}},
      {"JSON text", QString::fromUtf8(QJsonDocument(QJsonObject{{"specs", specs}}).toJson()), {"a"}, {"standard"},
       {"standard"}},
      {"blank text", QStringLiteral("  "), {}, {}, {}},
      {"a number", 5, {}, {}, {}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    const IdPhotoSpecsConfig config = IdPhotoSpecsConfig::parseConfigPayload(entry.payload);
    EXPECT_EQ(ids(config.specs), entry.specIds);
    EXPECT_EQ(categoryIds(config.categories), entry.categories);
    EXPECT_EQ(categoryIds(config.selectableCategories()), entry.tabs);
  }
  const IdPhotoSpecsConfig labelled =
      IdPhotoSpecsConfig::parseConfigPayload(QJsonObject{{"photoSpecs", photoSpecs}, {"categories", listed}});
  // A label sent with the payload replaces the built-in one. document was not listed, and its
  // label still comes from the built-in names.
  EXPECT_EQ(labelled.categoryLabel("visa"), QStringLiteral("出国"));
  EXPECT_EQ(labelled.categoryLabel("document"), QStringLiteral("证件办理"));
}

TEST(IdPhotoSpecsConfig, OnlySelectableSpecsAreOffered) {
  // Each of the first three entries breaks one condition: a zero width, a null height, the custom
  // flag. None of them makes the parser throw.
  const QJsonArray list{spec("zero", "零宽", "standard", 0, 413), spec("nohigh", "无高", "standard", 295, QJsonValue()),
                        spec("custom", "自定义", "standard", 295, 413, true), spec("ok", "一寸", "standard")};
  const IdPhotoSpecsConfig config = IdPhotoSpecsConfig::parseConfigPayload(list);
  // The filtering has already happened in the parsed list, so lookups by id and the default id
  // cannot return a dropped entry.
  EXPECT_EQ(ids(config.specs), QStringList{"ok"});
  EXPECT_EQ(config.defaultSpecId(), QStringLiteral("ok"));
  // An empty id means no match; it does not fall back to the default specification.
  EXPECT_EQ(config.specById(""), std::nullopt);
  EXPECT_EQ(config.specById("custom"), std::nullopt);
  // With no specifications the default id is an empty string, so callers must allow for it.
  EXPECT_EQ(IdPhotoSpecsConfig{}.defaultSpecId(), QString());
}

TEST(IdPhotoSpecsConfig, MalformedEntriesFailThePayload) {
  // A map that carries nothing but a name fails the whole payload, unlike a list element that is
  // not a map, which is skipped.
  EXPECT_THROW(IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{QJsonObject{{"name", "无号"}}}), JsonRecordError);
  // The specification here is valid and "standard" has a built-in label, yet a listed category
  // without its own label still fails everything.
  EXPECT_THROW(IdPhotoSpecsConfig::parseConfigPayload(
                   QJsonObject{{"specs", QJsonArray{spec("a", "一寸", "standard")}},
                               {"categories", QJsonArray{QJsonObject{{"id", "standard"}}}}}),
               JsonRecordError);
  // Text that is not blank must be valid JSON. Blank text is accepted and gives an empty
  // configuration.
  EXPECT_THROW(IdPhotoSpecsConfig::parseConfigPayload(QStringLiteral("{not json")), JsonRecordError);
}

TEST(IdPhotoSpecsConfig, SearchingFindsAcrossCategoriesByNameOrSize) {
  // The pixel size 390 x 567 does not contain "45", so a hit for that text on this entry can only
  // come from the height in millimetres.
  QJsonObject mm = spec("p", "护照", "document", 390, 567);
  mm.insert("widthMm", 33);
  mm.insert("heightMm", 45);
  const QJsonArray list{spec("a", "一寸", "standard"), mm, spec("v", "签证45", "visa"), spec("e", "考试", "exam")};
  const IdPhotoSpecsConfig config = IdPhotoSpecsConfig::parseConfigPayload(list);
  // The text is trimmed, and while there is text the chosen category is ignored: neither hit is in
  // "standard". "p" matches by its millimetre height and "v" by its name.
  EXPECT_EQ(ids(config.filterSelectableSpecs(QStringLiteral("standard"), QStringLiteral(" 45 "))),
            (QStringList{"p", "v"}));
  // The name of "v" is 签证45, which does not contain the searched text; the match comes from the
  // label of its visa category.
  EXPECT_EQ(ids(config.filterSelectableSpecs(std::nullopt, QStringLiteral("签证护照"))), QStringList{"v"})
      << "the category label is searched too";
  // Without text the category decides. With neither, the next check expects the whole list in
  // payload order.
  EXPECT_EQ(ids(config.filterSelectableSpecs(QStringLiteral("exam"), QString())), QStringList{"e"});
  EXPECT_EQ(ids(config.filterSelectableSpecs(std::nullopt, QString())), (QStringList{"a", "p", "v", "e"}));
  EXPECT_TRUE(config.filterSelectableSpecs(std::nullopt, QStringLiteral("xyz")).isEmpty());
}

TEST(PmIdPhotoSpecsStore, KeepsTheFirstUsableAnswerOnly) {
  int requests = 0;
  std::optional<IdPhotoSpecsConfig> answer;
  bool fail = false;
  QStringList logs;
  // Both callbacks capture by reference, so changing answer or fail between two loads changes what
  // the next request returns.
  PmIdPhotoSpecsStore store(
      [&]() -> QCoro::Task<std::optional<IdPhotoSpecsConfig>> {
        ++requests;
        if (fail) throw JsonRecordError(QStringLiteral("坏数据"));
        // Returning a local copy leaves the captured answer intact for later requests.
        std::optional<IdPhotoSpecsConfig> copy = answer;
        co_return copy;
      },
      [&logs](const QString& line) { logs << line; });
  // An answer without a value is logged and not kept, so the next load asks again.
  EXPECT_EQ(runUntilDone(store.load()), std::nullopt);
  EXPECT_EQ(logs.back(), QStringLiteral("[IdPhotoSpecs] 接口未返回可用规格数据"));
  fail = true;
  // An exception from the request does not reach the caller: load() turns it into an empty result
  // and a log line, and again keeps nothing.
  EXPECT_EQ(runUntilDone(store.load()), std::nullopt);
  EXPECT_TRUE(logs.back().startsWith(QStringLiteral("[IdPhotoSpecs] API 加载失败: 坏数据")));
  fail = false;
  answer = IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{spec("a", "一寸", "standard")});
  ASSERT_TRUE(runUntilDone(store.load()).has_value());
  // From here a new request would return nothing, so a value from the next load must be the one
  // the store kept.
  answer.reset();
  const std::optional<IdPhotoSpecsConfig> again = runUntilDone(store.load());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->defaultSpecId(), QStringLiteral("a"));
  // One request came back empty, one threw and one succeeded; the fourth load was answered from
  // the store.
  EXPECT_EQ(requests, 3) << "a second load after a usable one makes no request";
}

}  // namespace
