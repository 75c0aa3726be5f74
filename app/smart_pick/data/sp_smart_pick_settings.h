// The detection settings of one smart pick project and their JSON form: thirteen keys in a fixed order,
// stored as compact text and compared by that text.
#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

#include "app_export.h"
#include "smart_pick/data/sp_enums.h"

// A key of the settings JSON holds a value of another type (a string where a switch belongs).
class APP_EXPORT SpSettingsTypeError : public std::runtime_error {
 public:
  explicit SpSettingsTypeError(const char* key);
};

struct SpSmartPickSettingsChanges {
  std::optional<bool> closedEyeEnabled = std::nullopt;
  std::optional<SpSensitivity> closedEyeSensitivity = std::nullopt;
  std::optional<bool> closedEyeSkipGroupOverN = std::nullopt;
  std::optional<int> closedEyeGroupPeopleThreshold = std::nullopt;
  std::optional<bool> underexposureEnabled = std::nullopt;
  std::optional<SpSensitivity> underexposureSensitivity = std::nullopt;
  std::optional<bool> overexposureEnabled = std::nullopt;
  std::optional<SpSensitivity> overexposureSensitivity = std::nullopt;
  std::optional<bool> blurEnabled = std::nullopt;
  std::optional<SpSensitivity> blurSensitivity = std::nullopt;
  std::optional<bool> blurSkipIfAnyFaceClear = std::nullopt;
  std::optional<bool> duplicateEnabled = std::nullopt;
  std::optional<SpDuplicateSimilarity> duplicateSimilarity = std::nullopt;
};

struct APP_EXPORT SpSmartPickSettings {
  bool closedEyeEnabled = true;
  SpSensitivity closedEyeSensitivity = SpSensitivity::standard;
  bool closedEyeSkipGroupOverN = false;
  int closedEyeGroupPeopleThreshold = 10;
  bool underexposureEnabled = true;
  SpSensitivity underexposureSensitivity = SpSensitivity::standard;
  bool overexposureEnabled = true;
  SpSensitivity overexposureSensitivity = SpSensitivity::standard;
  bool blurEnabled = true;
  SpSensitivity blurSensitivity = SpSensitivity::standard;
  bool blurSkipIfAnyFaceClear = false;
  bool duplicateEnabled = true;
  SpDuplicateSimilarity duplicateSimilarity = SpDuplicateSimilarity::duplicate;

  // Reads an object key by key: absent or null keys take their defaults; throws SpSettingsTypeError for a
  // switch or threshold of another type.
  static SpSmartPickSettings fromJson(const nlohmann::ordered_json& object);
  // The settings of stored text; the complete defaults for text that is not a JSON object or any key of
  // the wrong type (never a mix of stored and default values).
  static SpSmartPickSettings fromStoredText(const QString& text);
  // The thirteen keys in field order, as compact JSON text.
  QString toJson() const;
  SpSmartPickSettings copyWith(const SpSmartPickSettingsChanges& changes) const;
  bool equalsSettings(const SpSmartPickSettings& other) const { return toJson() == other.toJson(); }
};

// The first of the value names that the value's text equals (case-sensitive); `standard` or `duplicate`
// for anything else, null included.
APP_EXPORT SpSensitivity spSensitivityFromJson(const nlohmann::ordered_json& value);
APP_EXPORT SpDuplicateSimilarity spDuplicateSimilarityFromJson(const nlohmann::ordered_json& value);
