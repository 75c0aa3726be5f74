// The people-count field of the detection settings: what typing leaves in it (digits only, at most four),
// whether the form may be saved with it, the threshold it stands for and the settings the form hands back.
#pragma once

#include <QString>

#include "app_export.h"
#include "smart_pick/data/sp_smart_pick_settings.h"

inline constexpr int kSpPeopleDefault = 10;
inline constexpr int kSpPeopleMin = 1;
inline constexpr int kSpPeopleMax = 999;
inline constexpr int kSpPeopleMaxDigits = 4;

// The text a typed edit leaves: the digits of `typed`, at most four.
APP_EXPORT QString spFilterPeopleInput(const QString& typed);
// The trimmed text as a decimal integer clamped to 1..999; 10 when it is not one (also when empty).
APP_EXPORT int spParsePeopleThreshold(const QString& text);
// Always valid while the group exception is off; otherwise the trimmed text must be an integer of at least 1.
APP_EXPORT bool spPeopleCountValid(bool skipGroupOverN, const QString& text);
// The working copy with the parsed threshold, whether or not the group exception is on.
APP_EXPORT SpSmartPickSettings spSettingsFormResult(const SpSmartPickSettings& working, const QString& peopleText);
