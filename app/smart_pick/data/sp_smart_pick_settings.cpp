/*
 * Converts the detection settings to and from JSON text and merges partial changes into them.
 * Reading is strict for switches and thresholds, which throw on a wrong type, and lenient for the
 * enum values, which fall back on unknown text. fromStoredText wraps fromJson and answers bad text
 * or a type error with the defaults. A new setting has to be added to both structs and to
 * fromJson, toJson and copyWith.
 */
#include "smart_pick/data/sp_smart_pick_settings.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <string>

using SpJson = nlohmann::ordered_json;

namespace {

// Folds an absent key and a null value into one nullptr. The result points into the object and is
// valid only while that object lives unchanged.
const SpJson* present(const SpJson& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// Nothing is coerced: 1 or "true" throws instead of being read as true.
bool switchOf(const SpJson& object, const char* key, bool fallback) {
  const SpJson* value = present(object, key);
  if (!value) return fallback;
  if (!value->is_boolean()) throw SpSettingsTypeError(key);
  return value->get<bool>();
}

int thresholdOf(const SpJson& object, const char* key, int fallback) {
  const SpJson* value = present(object, key);
  if (!value) return fallback;
  if (!value->is_number()) throw SpSettingsTypeError(key);
  // Fractions are cut toward zero, not rounded: 9.9 gives 9.
  if (value->is_number_float()) return static_cast<int>(std::trunc(value->get<double>()));
  return value->get<int>();
}

// A string is taken without its quotes; dump() would keep them and no value name would match.
// Other types are dumped, so the number 3 is compared as "3".
std::string textOf(const SpJson& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Unlike switchOf, this does not reject a wrong type: the value is compared as text and, if no
// name equals it, gives the fallback.
template <class Enum, std::size_t N>
Enum enumOf(const SpJson& value, const std::array<Enum, N>& values, Enum fallback) {
  if (value.is_null()) return fallback;
  const std::string text = textOf(value);
  for (const Enum candidate : values) {
    if (text == spValueName(candidate)) return candidate;
  }
  return fallback;
}

// Only absence is handled here; a null goes on to enumOf, which has its own test for it.
SpSensitivity sensitivityOf(const SpJson& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? SpSensitivity::standard : spSensitivityFromJson(*found);
}

}  // namespace

// The message is built as an owned string, so the key pointer need not outlive the constructor.
SpSettingsTypeError::SpSettingsTypeError(const char* key)
    : std::runtime_error(std::string("smart pick settings: ") + key + " has the wrong type") {}

SpSensitivity spSensitivityFromJson(const SpJson& value) {
  return enumOf(value, std::array{SpSensitivity::weak, SpSensitivity::standard, SpSensitivity::strong},
                SpSensitivity::standard);
}

SpDuplicateSimilarity spDuplicateSimilarityFromJson(const SpJson& value) {
  return enumOf(value,
                std::array{SpDuplicateSimilarity::duplicate, SpDuplicateSimilarity::standard,
                           SpDuplicateSimilarity::similar},
                SpDuplicateSimilarity::duplicate);
}

// The defaults passed here repeat the field initialisers of the struct and must agree with them:
// an absent key takes the value from here, while the `{}` that fromStoredText returns takes the
// initialisers. {"blurEnabled":false} turns blur off and leaves the other settings at their
// defaults.
SpSmartPickSettings SpSmartPickSettings::fromJson(const SpJson& object) {
  SpSmartPickSettings settings;
  settings.closedEyeEnabled = switchOf(object, "closedEyeEnabled", true);
  settings.closedEyeSensitivity = sensitivityOf(object, "closedEyeSensitivity");
  settings.closedEyeSkipGroupOverN = switchOf(object, "closedEyeSkipGroupOverN", false);
  settings.closedEyeGroupPeopleThreshold = thresholdOf(object, "closedEyeGroupPeopleThreshold", 10);
  settings.underexposureEnabled = switchOf(object, "underexposureEnabled", true);
  settings.underexposureSensitivity = sensitivityOf(object, "underexposureSensitivity");
  settings.overexposureEnabled = switchOf(object, "overexposureEnabled", true);
  settings.overexposureSensitivity = sensitivityOf(object, "overexposureSensitivity");
  settings.blurEnabled = switchOf(object, "blurEnabled", true);
  settings.blurSensitivity = sensitivityOf(object, "blurSensitivity");
  settings.blurSkipIfAnyFaceClear = switchOf(object, "blurSkipIfAnyFaceClear", false);
  settings.duplicateEnabled = switchOf(object, "duplicateEnabled", true);
  const auto similarity = object.find("duplicateSimilarity");
  settings.duplicateSimilarity =
      similarity == object.end() ? SpDuplicateSimilarity::duplicate : spDuplicateSimilarityFromJson(*similarity);
  return settings;
}

SpSmartPickSettings SpSmartPickSettings::fromStoredText(const QString& text) {
  // The last argument turns parse exceptions off: malformed text yields a discarded value, which
  // is_object() rejects along with arrays and plain numbers.
  const SpJson object = SpJson::parse(text.toStdString(), nullptr, false);
  if (!object.is_object()) return {};
  try {
    return fromJson(object);
  } catch (const SpSettingsTypeError&) {
    // For {"blurEnabled":false,"duplicateEnabled":1} the second key throws, and the result has
    // blurEnabled true again.
    return {};
  }
}

// ordered_json keeps insertion order, so the order of these assignments is the order of the stored
// text. equalsSettings compares such texts, so a field left out here would also be ignored in
// comparisons.
QString SpSmartPickSettings::toJson() const {
  SpJson object;
  object["closedEyeEnabled"] = closedEyeEnabled;
  object["closedEyeSensitivity"] = spValueName(closedEyeSensitivity);
  object["closedEyeSkipGroupOverN"] = closedEyeSkipGroupOverN;
  object["closedEyeGroupPeopleThreshold"] = closedEyeGroupPeopleThreshold;
  object["underexposureEnabled"] = underexposureEnabled;
  object["underexposureSensitivity"] = spValueName(underexposureSensitivity);
  object["overexposureEnabled"] = overexposureEnabled;
  object["overexposureSensitivity"] = spValueName(overexposureSensitivity);
  object["blurEnabled"] = blurEnabled;
  object["blurSensitivity"] = spValueName(blurSensitivity);
  object["blurSkipIfAnyFaceClear"] = blurSkipIfAnyFaceClear;
  object["duplicateEnabled"] = duplicateEnabled;
  object["duplicateSimilarity"] = spValueName(duplicateSimilarity);
  return QString::fromStdString(object.dump());
}

// The copy starts from the defaults, not from this object, so a field missing from the list below
// would be reset instead of kept. A change to false still counts as a change, because an optional
// holding false has a value.
SpSmartPickSettings SpSmartPickSettings::copyWith(const SpSmartPickSettingsChanges& changes) const {
  SpSmartPickSettings copy;
  copy.closedEyeEnabled = changes.closedEyeEnabled.value_or(closedEyeEnabled);
  copy.closedEyeSensitivity = changes.closedEyeSensitivity.value_or(closedEyeSensitivity);
  copy.closedEyeSkipGroupOverN = changes.closedEyeSkipGroupOverN.value_or(closedEyeSkipGroupOverN);
  copy.closedEyeGroupPeopleThreshold = changes.closedEyeGroupPeopleThreshold.value_or(closedEyeGroupPeopleThreshold);
  copy.underexposureEnabled = changes.underexposureEnabled.value_or(underexposureEnabled);
  copy.underexposureSensitivity = changes.underexposureSensitivity.value_or(underexposureSensitivity);
  copy.overexposureEnabled = changes.overexposureEnabled.value_or(overexposureEnabled);
  copy.overexposureSensitivity = changes.overexposureSensitivity.value_or(overexposureSensitivity);
  copy.blurEnabled = changes.blurEnabled.value_or(blurEnabled);
  copy.blurSensitivity = changes.blurSensitivity.value_or(blurSensitivity);
  copy.blurSkipIfAnyFaceClear = changes.blurSkipIfAnyFaceClear.value_or(blurSkipIfAnyFaceClear);
  copy.duplicateEnabled = changes.duplicateEnabled.value_or(duplicateEnabled);
  copy.duplicateSimilarity = changes.duplicateSimilarity.value_or(duplicateSimilarity);
  return copy;
}
