/*
 * Turns the service's payload into a configuration and answers the lookups made on it.
 * parseConfigPayload first unwraps a JSON text, then takes a bare list or a map; both routes read
 * the specifications through parseSpecList before any categories are inferred, since the inference
 * works from the specifications that were kept. The lookups are const and compute their result
 * afresh from the two public lists on every call, so a change to those lists shows in the next
 * answer. Labels come from the configuration's own list first and from the two tables here after
 * that.
 */
#include "portrait_matting/service/id_photo_specs_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <utility>

#include "entity/json_record_reader.h"

namespace {

// The order of the rows matters: inferIdPhotoCategories walks this table from top to bottom, so
// moving a row moves the category in the inferred list. The ids are compared with the service's
// text exactly, letter case included.
constexpr std::array<std::pair<const char*, const char*>, 5> kBuiltInCategories{{
    {"standard", "常用标准"},
    {"document", "证件办理"},
    {"exam", "考试报名"},
    {"visa", "签证护照"},
    {"other", "其他"},
}};

// Labels of further ids the service files specifications under; they follow the table's in first appearance.
constexpr std::array<std::pair<const char*, const char*>, 1> kFurtherCategories{{
    {"license", "驾驶证"},
}};

// What an id without a label of its own is shown as; a second such id gets " 2", a third " 3", and so on.
constexpr char kUnlabelledCategory[] = "未分类";

// An ordinal of 1 or less gives the bare label; 2 gives "未分类 2".
QString unlabelledCategory(int ordinal) {
  const QString label = QString::fromUtf8(kUnlabelledCategory);
  return ordinal <= 1 ? label : label + u' ' + QString::number(ordinal);
}

// The table is a template parameter because the two tables differ in length and so in type. Ids
// are read as Latin-1 and must stay ASCII, while labels are UTF-8 and need fromUtf8.
std::optional<QString> labelIn(const auto& table, const QString& categoryId) {
  for (const auto& [id, label] : table) {
    if (categoryId == QLatin1String(id)) return QString::fromUtf8(label);
  }
  return std::nullopt;
}

// An element that is not an object is skipped, but an object that IdPhotoSpec::fromJson rejects
// throws and ends the whole parse. Specifications that cannot be selected are dropped here, so the
// categories inferred from the result each hold at least one that can.
QList<IdPhotoSpec> parseSpecList(const QJsonArray& list) {
  QList<IdPhotoSpec> specs;
  for (const QJsonValue& element : list) {
    if (!element.isObject()) continue;
    IdPhotoSpec spec = IdPhotoSpec::fromJson(element);
    if (spec.selectable()) specs.append(std::move(spec));
  }
  return specs;
}

IdPhotoSpecsConfig parseMap(const QJsonObject& map) {
  IdPhotoSpecsConfig config;
  QJsonValue list = map.value(QStringLiteral("specs"));
  // Only a missing or null "specs" falls back to "photoSpecs". An empty "specs" list counts as an
  // answer and leaves the configuration without specifications.
  if (list.isUndefined() || list.isNull()) list = map.value(QStringLiteral("photoSpecs"));
  if (list.isArray()) config.specs = parseSpecList(list.toArray());
  const QJsonValue categories = map.value(QStringLiteral("categories"));
  // A non-empty list from the service is taken in its own order, with its own labels. A missing,
  // empty or non-list value leads to inference, which needs config.specs to be filled already.
  if (categories.isArray() && !categories.toArray().isEmpty()) {
    for (const QJsonValue& element : categories.toArray()) {
      if (element.isObject()) config.categories.append(IdPhotoCategory::fromJson(element));
    }
  } else {
    config.categories = inferIdPhotoCategories(config.specs);
  }
  return config;
}

QJsonValue decodeText(const QString& text) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    throw JsonRecordError(QStringLiteral("证件照规格数据不是 JSON: %1").arg(error.errorString()));
  }
  if (document.isArray()) return document.array();
  if (document.isObject()) return document.object();
  // A null value is neither a list nor a map, so parseConfigPayload ends with an empty
  // configuration instead of an error.
  return {};
}

}  // namespace

IdPhotoCategory IdPhotoCategory::fromJson(const QJsonValue& json) {
  const JsonRecordReader reader(json, QStringLiteral("IdPhotoCategory"));
  return {.id = reader.requiredString(QStringLiteral("id")), .label = reader.requiredString(QStringLiteral("label"))};
}

std::optional<QString> IdPhotoSpecsConfig::builtInLabel(const QString& categoryId) {
  if (auto label = labelIn(kBuiltInCategories, categoryId)) return label;
  return labelIn(kFurtherCategories, categoryId);
}

// Works in two passes, then labels. For specifications filed under "visa", "foo", "exam",
// "license", "bar", the first pass gives exam and visa in table order, and the second adds foo,
// license and bar. The label of license comes from the further table, so the counter moves only
// for foo (1, "未分类") and bar (2, "未分类 2").
QList<IdPhotoCategory> inferIdPhotoCategories(const QList<IdPhotoSpec>& specs) {
  QStringList ids;
  for (const auto& entry : kBuiltInCategories) {
    const QString id = QString::fromLatin1(entry.first);
    if (std::ranges::any_of(specs, [&id](const IdPhotoSpec& spec) { return spec.category == id; })) ids.append(id);
  }
  for (const IdPhotoSpec& spec : specs) {
    // The contains test skips the ids found by the first pass as well as repeats, so each id is
    // listed once.
    if (!ids.contains(spec.category)) ids.append(spec.category);
  }
  QList<IdPhotoCategory> categories;
  int unlabelled = 0;
  for (const QString& id : ids) {
    const std::optional<QString> label = IdPhotoSpecsConfig::builtInLabel(id);
    categories.append({.id = id, .label = label ? *label : unlabelledCategory(++unlabelled)});
  }
  return categories;
}

IdPhotoSpecsConfig IdPhotoSpecsConfig::parseConfigPayload(const QJsonValue& data) {
  QJsonValue value = data;
  if (value.isString()) {
    const QString text = value.toString().trimmed();
    // Blank text means no data and gives an empty configuration; passed to decodeText it would
    // throw as invalid JSON.
    if (text.isEmpty()) return {};
    value = decodeText(text);
  }
  if (value.isArray()) {
    IdPhotoSpecsConfig config;
    config.specs = parseSpecList(value.toArray());
    config.categories = inferIdPhotoCategories(config.specs);
    return config;
  }
  if (value.isObject()) return parseMap(value.toObject());
  return {};
}

// Filters again although parsing already did, because specs is a public field and may be filled in
// other ways.
QList<IdPhotoSpec> IdPhotoSpecsConfig::selectableSpecs() const {
  QList<IdPhotoSpec> selectable;
  for (const IdPhotoSpec& spec : specs) {
    if (spec.selectable()) selectable.append(spec);
  }
  return selectable;
}

// Keeps the order of categories and hides those the service lists without a selectable
// specification.
QList<IdPhotoCategory> IdPhotoSpecsConfig::selectableCategories() const {
  QList<IdPhotoCategory> found;
  for (const IdPhotoCategory& category : categories) {
    if (!specsInCategory(category.id).isEmpty()) found.append(category);
  }
  return found;
}

// Searches all of specs and returns the first match, selectable or not; a caller that needs a
// selectable one must test that itself.
std::optional<IdPhotoSpec> IdPhotoSpecsConfig::specById(const QString& id) const {
  if (id.isEmpty()) return std::nullopt;
  for (const IdPhotoSpec& spec : specs) {
    if (spec.id == id) return spec;
  }
  return std::nullopt;
}

QString IdPhotoSpecsConfig::defaultSpecId() const {
  const QList<IdPhotoSpec> selectable = selectableSpecs();
  return selectable.isEmpty() ? QString() : selectable.front().id;
}

QList<IdPhotoSpec> IdPhotoSpecsConfig::specsInCategory(const QString& categoryId) const {
  QList<IdPhotoSpec> found;
  for (const IdPhotoSpec& spec : specs) {
    if (spec.selectable() && spec.category == categoryId) found.append(spec);
  }
  return found;
}

// With a query the category is ignored; without one, an empty category id counts the same as none.
QList<IdPhotoSpec> IdPhotoSpecsConfig::filterSelectableSpecs(const std::optional<QString>& categoryId,
                                                             const QString& query) const {
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) {
    return categoryId && !categoryId->isEmpty() ? specsInCategory(*categoryId) : selectableSpecs();
  }
  QList<IdPhotoSpec> found;
  for (const IdPhotoSpec& spec : selectableSpecs()) {
    // The spaces keep a query such as "ab" from matching across the end of one field and the start
    // of the next. Query and text are both lowercased, so " VISA " finds "Visa".
    const QString text = spec.name + u' ' + spec.comboLabel() + u' ' + categoryLabel(spec.category);
    if (text.toLower().contains(needle)) found.append(spec);
  }
  return found;
}

QString IdPhotoSpecsConfig::categoryLabel(const QString& categoryId) const {
  for (const IdPhotoCategory& category : categories) {
    if (category.id == categoryId) return category.label;
  }
  // The fallback is the unnumbered label, since a single lookup has no ordinal; inferred
  // categories carry their number in their listed label, which the loop above returns.
  return builtInLabel(categoryId).value_or(unlabelledCategory(1));
}
