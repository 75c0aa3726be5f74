// The ID-photo specifications the cloud service offers, grouped into categories for choosing: the parsing of
// the service's payload in its several forms, the categories inferred when it names none, and the selection
// and search the picker uses. Only selectable specifications (a positive pixel size, not custom) are kept.
#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

#include "app_export.h"
#include "entity/id_photo_spec.h"

struct APP_EXPORT IdPhotoCategory {
  QString id;
  QString label;

  // Requires "id" and "label" as text; throws JsonRecordError.
  static IdPhotoCategory fromJson(const QJsonValue& json);

  bool operator==(const IdPhotoCategory&) const = default;
};

struct APP_EXPORT IdPhotoSpecsConfig {
  QList<IdPhotoCategory> categories;  // in display order
  QList<IdPhotoSpec> specs;

  // The service's data: a JSON text, a list of specifications, or a map with "specs" (else "photoSpecs") and
  // "categories". Throws JsonRecordError for a malformed category or specification, or text that is not JSON.
  static IdPhotoSpecsConfig parseConfigPayload(const QJsonValue& data);
  // The built-in label of a category id (those of the ordered table, then of further known ids), or none.
  static std::optional<QString> builtInLabel(const QString& categoryId);

  QList<IdPhotoSpec> selectableSpecs() const;
  // The categories that hold at least one selectable specification.
  QList<IdPhotoCategory> selectableCategories() const;
  // None for an empty id.
  std::optional<IdPhotoSpec> specById(const QString& id) const;
  // The first selectable specification's id, or "".
  QString defaultSpecId() const;
  QList<IdPhotoSpec> specsInCategory(const QString& categoryId) const;
  // A non-empty query searches every category by name, size and category label, ignoring case; an empty one
  // gives the category's specifications, or all without a category.
  QList<IdPhotoSpec> filterSelectableSpecs(const std::optional<QString>& categoryId, const QString& query) const;
  // The listed label, else the built-in one, else "未分类".
  QString categoryLabel(const QString& categoryId) const;
};

// Built-in category ids in table order first, then the others in order of first appearance; an id without a
// built-in label is labelled "未分类" (the second such "未分类 2", and so on), never by the id itself.
APP_EXPORT QList<IdPhotoCategory> inferIdPhotoCategories(const QList<IdPhotoSpec>& specs);
