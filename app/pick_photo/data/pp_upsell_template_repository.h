// Global package templates and their categories.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_template.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT PpUpsellTemplateRepository {
 public:
  explicit PpUpsellTemplateRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Every template, or one category's, most recently changed first.
  QCoro::Task<std::vector<PpUpsellTemplate>> listTemplates(std::optional<std::int64_t> categoryId = std::nullopt);
  QCoro::Task<std::int64_t> insertTemplate(std::optional<std::int64_t> categoryId, QString name, std::int64_t photoCount,
                                           std::int64_t priceCents, QStringList services,
                                           std::optional<std::int64_t> strikePriceCents);
  // Stamps updated_at with now, then writes the template.
  QCoro::Task<> updateTemplate(PpUpsellTemplate tpl);
  QCoro::Task<> deleteTemplate(std::int64_t templateId);

  // By sort_order, then id.
  QCoro::Task<std::vector<PpUpsellTemplateCategory>> listCategories();
  // Placed after every other category.
  QCoro::Task<std::int64_t> insertCategory(QString name);
  QCoro::Task<> updateCategory(PpUpsellTemplateCategory category);
  // Its templates stay, without a category.
  QCoro::Task<> deleteCategory(std::int64_t categoryId);

 private:
  std::int64_t nowMs() const;

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
