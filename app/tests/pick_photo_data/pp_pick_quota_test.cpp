// The quota and package rules against the shared table of cases beside them (pp_pick_quota_cases.json),
// which the browser client runs too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <string>

#include "pick_photo/service/pp_pick_quota.h"
#include "vexilo_test_paths.h"

namespace {

using json = nlohmann::json;

// Parsing runs with exceptions off, so an absent or malformed file yields a discarded value that
// is not an object. The test that loads the table must check for this before it indexes.
json loadCases() {
  std::ifstream file(vexilo::test_path("VEXILO_PP_QUOTA_CASES"));
  return json::parse(file, nullptr, false);
}

// An absent key counts as 0, so a case lists just the fields it cares about. A key of a type that
// does not convert still throws.
std::int64_t number(const json& object, const char* key) { return object.value(key, std::int64_t{0}); }

// A null stands for a project without settings and gives none.
std::optional<PpProjectSettings> settingsOf(const json& value) {
  if (value.is_null()) return std::nullopt;
  PpProjectSettings settings;
  settings.upsellEnabled = number(value, "upsell_enabled");
  settings.upsellPerPhotoExtra = number(value, "upsell_per_photo_extra");
  settings.upsellPackagesAllowMulti = number(value, "upsell_packages_allow_multi");
  // An absent or null base stays unset instead of becoming 0, because 0 is a real base above which
  // each picked photo counts as extra.
  if (value.contains("base_selectable_count") && !value["base_selectable_count"].is_null()) {
    settings.baseSelectableCount = value["base_selectable_count"].get<std::int64_t>();
  }
  return settings;
}

std::vector<PpProjectUpsellPackage> packagesOf(const json& value) {
  std::vector<PpProjectUpsellPackage> packages;
  for (const json& item : value) {
    PpProjectUpsellPackage package;
    package.id = number(item, "id");
    package.photoCount = number(item, "photo_count");
    package.priceCents = number(item, "price_cents");
    package.isRequired = number(item, "is_required");
    packages.push_back(package);
  }
  return packages;
}

// Reading into a set drops order and duplicates, so chosen ids compare by membership alone.
PpPackageIds idsOf(const json& value) { return value.get<std::set<std::int64_t>>(); }

std::optional<QString> textOrNone(const json& value) {
  if (value.is_null()) return std::nullopt;
  return QString::fromStdString(value.get<std::string>());
}

// Runs one case; false when its rule is unknown.
bool checkCase(const json& c) {
  const std::string rule = c.at("rule");
  const json& expect = c.at("expect");
  // The inputs are read on demand, because `at` throws on a missing key and a case carries just
  // the keys its rule needs; a formatting case, for example, has cents and no packages.
  const auto settings = [&c] { return settingsOf(c.at("settings")); };
  const auto packages = [&c] { return packagesOf(c.at("packages")); };
  const auto chosen = [&c] { return idsOf(c.at("chosen")); };
  const std::int64_t picked = c.value("picked", std::int64_t{0});
  if (rule == "requiresPackageChoice") {
    EXPECT_EQ(ppPickRequiresPackageChoiceBeforeConfirm(picked, settings(), packages()), expect.get<bool>());
  } else if (rule == "gateMessage") {
    EXPECT_EQ(ppPickConfirmPackageGateMessage(chosen(), picked, settings(), packages()), textOrNone(expect));
  } else if (rule == "confirmBlocked") {
    EXPECT_EQ(ppPickFloatingPickConfirmBlocked(picked, settings(), packages()), expect.get<bool>());
  } else if (rule == "extraTotalCents") {
    EXPECT_EQ(ppPickExtraTotalCentsWithSelection(chosen(), picked, settings(), packages()), expect.get<std::int64_t>());
  } else if (rule == "selectableCount") {
    EXPECT_EQ(ppPickOptionalSelectableCount(settings(), c.at("fallback").get<std::int64_t>(), packages()),
              expect.get<std::int64_t>());
  } else if (rule == "formatYuan") {
    EXPECT_EQ(ppPickFormatYuanFromCents(c.at("cents").get<std::int64_t>()), QString::fromStdString(expect.get<std::string>()));
  } else if (rule == "normalize") {
    EXPECT_EQ(ppPickNormalizeChosenPackageIds(chosen(), settings(), packages()), idsOf(expect));
  } else if (rule == "toggle") {
    const PpPackageToggle toggled = ppPickTogglePackage(chosen(), c.at("package").get<std::int64_t>(), settings(), packages());
    EXPECT_EQ(toggled.chosen, idsOf(expect.at("chosen")));
    EXPECT_EQ(toggled.warning, textOrNone(expect.at("warning")));
    // A toggle is expected to report a change unless the case has a warning or is marked as
    // unchanged, so a silent toggle without effect needs that mark.
    EXPECT_EQ(toggled.changed, expect.at("warning").is_null() && !expect.value("unchanged", false));
  } else {
    return false;
  }
  return true;
}

TEST(PpPickQuota, EveryCaseOfTheSharedTableHolds) {
  const json table = loadCases();
  // This must stop the test: indexing a const object by a missing key is undefined, and the loop
  // below does just that.
  ASSERT_TRUE(table.is_object() && table.contains("cases")) << "the case table is missing or malformed";
  std::set<std::string> rules;
  for (const json& c : table["cases"]) {
    // The trace names the rule and the case, or dumps the whole case when it has no name, so a
    // failure can be found in the table.
    SCOPED_TRACE(c.value("rule", std::string()) + ": " + c.value("name", c.dump()));
    EXPECT_TRUE(checkCase(c)) << "unknown rule";
    rules.insert(c.value("rule", std::string()));
  }
  // Unknown rules already failed in the loop, so eight different names mean that each branch of
  // `checkCase` ran. A new rule needs a branch, a case and a higher number here.
  EXPECT_EQ(rules.size(), 8u);  // every rule has cases
}

// The result is picked minus base, not below zero. Without settings or without a base nothing is
// over: 5 against a base of 5 gives 0, 8 gives 3, and a base of 0 makes a single pick count as 1.
TEST(PpPickQuota, TheOverBaseCountNeedsABaseBelowThePickedCount) {
  PpProjectSettings settings;
  EXPECT_EQ(ppPickOverBaseCount(5, std::nullopt), 0);
  EXPECT_EQ(ppPickOverBaseCount(5, settings), 0);
  settings.baseSelectableCount = 5;
  EXPECT_EQ(ppPickOverBaseCount(5, settings), 0);
  EXPECT_EQ(ppPickOverBaseCount(8, settings), 3);
  settings.baseSelectableCount = 0;
  EXPECT_EQ(ppPickOverBaseCount(1, settings), 1);
}

}  // namespace
