// Global package templates (pp_upsell_template) and their categories (pp_upsell_template_category).
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/data/pp_sql.h"

class RecordRow;

struct APP_EXPORT PpUpsellTemplate {
  std::int64_t id = 0;
  std::optional<std::int64_t> categoryId;  // none: uncategorised
  QString name;
  std::int64_t photoCount = 0;
  std::int64_t priceCents = 0;
  QStringList services;
  std::optional<std::int64_t> strikePriceCents;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  // Throws RecordError when id, created_at or updated_at is not an integer.
  static PpUpsellTemplate fromMap(const RecordRow& row);
  static PpUpsellTemplate fromMap(const QVariantMap& map);
  // The written map: created_at only on insert, so not here.
  PpRowValues toRow() const;

  bool operator==(const PpUpsellTemplate&) const = default;
};

struct APP_EXPORT PpUpsellTemplateCategory {
  std::int64_t id = 0;
  QString name;
  std::int64_t sortOrder = 0;

  // Throws RecordError when id is not an integer or name is not text.
  static PpUpsellTemplateCategory fromMap(const RecordRow& row);
  static PpUpsellTemplateCategory fromMap(const QVariantMap& map);
  PpRowValues toRow() const;

  bool operator==(const PpUpsellTemplateCategory&) const = default;
};
