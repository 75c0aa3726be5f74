// Project settings (pp_project_settings) and pick presets (pp_pick_presets), and the step that turns a
// preset into a new project's settings with the preset's packages and watermark image.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "pick_photo/data/pp_project_settings.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT PpSettingsRepository {
 public:
  // The name of the preset made when there is none, and of a preset row without a name.
  static inline const QString kDefaultPresetName = QStringLiteral("默认");
  // The file name of a project's copy of its preset's watermark image.
  static inline const QString kProjectWatermarkFile = QStringLiteral("wm_custom.png");

  explicit PpSettingsRepository(AppDatabase& database) : _database(database) {}

  // The codec of selected_upsell_package_ids (see pp_codecs).
  static std::optional<QString> encodeSelectedUpsellPackageIds(const std::set<std::int64_t>& ids);
  static std::set<std::int64_t> decodeSelectedUpsellPackageIds(const std::optional<QString>& text);

  QCoro::Task<std::optional<PpProjectSettings>> getProjectSettings(std::int64_t projectId);
  // The same read on the database thread's connection, for a read that joins others in one turn.
  static std::optional<PpProjectSettings> projectSettings(SqliteConnection& db, std::int64_t projectId);
  // Writes every column of the record's row.
  QCoro::Task<> updateProjectSettings(PpProjectSettings settings);

  // The default first, then by id.
  QCoro::Task<std::vector<PpPickPreset>> listPickPresets();
  QCoro::Task<std::optional<PpPickPreset>> getPickPreset(std::int64_t presetId);
  // The preset marked default, else the one with the lowest id; none without presets.
  QCoro::Task<std::optional<PpPickPreset>> getDefaultPickPreset();
  // Throws PpStateError "无选片预设" without presets.
  QCoro::Task<std::int64_t> getDefaultPickPresetId();
  QCoro::Task<PpPickPreset> createEmptyPickPreset(QString name);
  QCoro::Task<> ensureDefaultPickPresetIfEmpty();
  QCoro::Task<> updatePickPreset(PpPickPreset preset);
  // False, changing nothing, for a missing or default preset or the last one left.
  QCoro::Task<bool> deletePickPreset(std::int64_t presetId);
  // Throws PpStateError "预设不存在" for a missing id, keeping the old default.
  QCoro::Task<> setDefaultPickPreset(std::int64_t presetId);

  // The project's settings: the stored row when there is one; else a row made from the preset, written in
  // one transaction with copies of the preset's packages, and then the preset's watermark image copied into
  // the project's watermark folder. Throws PpStateError "选片预设不存在" for a missing preset.
  QCoro::Task<PpProjectSettings> createProjectSettingsFromPickPreset(std::int64_t projectId, std::int64_t presetId);
  QCoro::Task<PpProjectSettings> createProjectSettingsFromDefaultPickPreset(std::int64_t projectId);

 private:
  // Copies the image-type preset's image to the project's wm_custom.png; the settings then name that file.
  QCoro::Task<PpProjectSettings> copyPresetWatermark(PpProjectSettings settings, PpPickPreset preset);

  AppDatabase& _database;
};
