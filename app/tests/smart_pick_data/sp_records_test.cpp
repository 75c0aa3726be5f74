// Smart pick's records and settings: tolerant reading of stored settings (whole fallback to the defaults),
// the fixed compact encoding, and the readings of stored states and marks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "data/record_row.h"
#include "smart_pick/data/sp_project.h"

namespace {

// A complete, valid project row with twelve keys; tests change one key at a time, so a thrown
// RecordError points at that key. Session state 1 is running, which fits a start time of 15 and no
// completion time. The two null values stand for the columns a project may leave empty. Adding a
// column here also changes the key count the map-back test expects.
QVariantMap projectRow() {
  return {{QStringLiteral("id"), 4},
          {QStringLiteral("name"), QStringLiteral("婚礼")},
          {QStringLiteral("description"), QVariant()},
          {QStringLiteral("path"), QStringLiteral("/p/婚礼")},
          {QStringLiteral("settings_json"), QStringLiteral("{}")},
          {QStringLiteral("created_at"), 10},
          {QStringLiteral("updated_at"), 20},
          {QStringLiteral("total_photo_count"), 3},
          {QStringLiteral("normal_photo_count"), 1},
          {QStringLiteral("pick_session_state"), 1},
          {QStringLiteral("pick_started_at"), 15},
          {QStringLiteral("pick_completed_at"), QVariant()}};
}

// A photo row that reads as normal: state 0 and no mark set. Width is null while height is 600, so
// one row covers both an absent and a present optional number.
QVariantMap imageRow() {
  QVariantMap row{{QStringLiteral("id"), 7},          {QStringLiteral("project_id"), 4},
                  {QStringLiteral("path"), QStringLiteral("/s/IMG_1.jpg")},
                  {QStringLiteral("width"), QVariant()}, {QStringLiteral("height"), 600},
                  {QStringLiteral("file_size"), 1234}, {QStringLiteral("created_at"), 9},
                  {QStringLiteral("is_deleted"), 0},  {QStringLiteral("analysis_state"), 0}};
  // The five manual (m_) and five analysis (ai_) marks are written out as 0, because isNormal()
  // depends on all ten and a mark of the wrong type fails the read.
  for (const char* mark : {"m_closed_eye", "m_blur", "m_overexposure", "m_underexposure", "m_duplicate",
                           "ai_closed_eye", "ai_blur", "ai_overexposure", "ai_underexposure", "ai_duplicate"}) {
    row.insert(QString::fromLatin1(mark), 0);
  }
  return row;
}

// One value of the wrong type discards the whole text: with "yes" for closedEyeEnabled, the valid
// blurEnabled false beside it is lost too and blur reads as true again.
TEST(SpSettingsTest, UnusableStoredTextGivesTheCompleteDefaults) {
  const SpSmartPickSettings defaults;
  for (const char* text : {"{}", "[1,2]", "not json", "\"standard\"", "null",
                           R"({"closedEyeEnabled":"yes","blurEnabled":false})",
                           R"({"blurEnabled":false,"closedEyeGroupPeopleThreshold":"7"})"}) {
    // Comparing the encoded text checks all thirteen settings at once.
    EXPECT_EQ(SpSmartPickSettings::fromStoredText(QString::fromUtf8(text)).toJson(), defaults.toJson()) << text;
  }
  // A null settings column is no error: the project reads it as an empty object, which then gives
  // the defaults.
  QVariantMap row = projectRow();
  row.insert(QStringLiteral("settings_json"), QVariant());
  const SpProject project = SpProject::fromMap(row);
  EXPECT_EQ(project.settingsJson, QStringLiteral("{}"));
  EXPECT_TRUE(project.settings().equalsSettings(defaults));
}

// Within an object of the right types, a missing, null or unknown value costs only its own key,
// which takes its default; the other keys keep what was stored. Names match by exact case, so
// "Strong" reads as standard.
TEST(SpSettingsTest, KeysAreReadOneByOne) {
  struct Case {
    const char* json;
    // A predicate for each case, since each looks at different fields.
    std::function<bool(const SpSmartPickSettings&)> holds;
  };
  // The threshold is cut toward zero, so 7.9 gives 7 and -3.5 gives -3, not -4. Negative numbers
  // are not raised to a minimum, and null gives the default of 10.
  const Case cases[] = {
      {R"({"closedEyeGroupPeopleThreshold":7.9})", [](auto& s) { return s.closedEyeGroupPeopleThreshold == 7; }},
      {R"({"closedEyeGroupPeopleThreshold":-3.5})", [](auto& s) { return s.closedEyeGroupPeopleThreshold == -3; }},
      {R"({"closedEyeGroupPeopleThreshold":null})", [](auto& s) { return s.closedEyeGroupPeopleThreshold == 10; }},
      {R"({"closedEyeSensitivity":"Strong"})",
       [](auto& s) { return s.closedEyeSensitivity == SpSensitivity::standard; }},
      {R"({"closedEyeSensitivity":"strong","blurSensitivity":"weak"})",
       [](auto& s) {
         // Both keys of one text must arrive, each in its own field.
         return s.closedEyeSensitivity == SpSensitivity::strong && s.blurSensitivity == SpSensitivity::weak;
       }},
      {R"({"overexposureSensitivity":2})",
       [](auto& s) { return s.overexposureSensitivity == SpSensitivity::standard; }},
      {R"({"duplicateSimilarity":"similar"})",
       [](auto& s) { return s.duplicateSimilarity == SpDuplicateSimilarity::similar; }},
      {R"({"duplicateSimilarity":"weak"})",
       [](auto& s) { return s.duplicateSimilarity == SpDuplicateSimilarity::duplicate; }},
      {R"({"blurEnabled":false,"closedEyeSkipGroupOverN":true,"duplicateEnabled":null})",
       [](auto& s) { return !s.blurEnabled && s.closedEyeSkipGroupOverN && s.duplicateEnabled; }},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.holds(SpSmartPickSettings::fromStoredText(QString::fromUtf8(c.json)))) << c.json;
  }
}

// The stored text is a fixed format: key names, key order and the lack of spaces are compared
// character by character, so reordering the fields in toJson() fails here even though the meaning
// stays the same.
TEST(SpSettingsTest, EncodingIsCompactInFieldOrderAndRoundTrips) {
  const SpSmartPickSettings defaults;
  EXPECT_EQ(defaults.toJson(),
            QStringLiteral(R"({"closedEyeEnabled":true,"closedEyeSensitivity":"standard",)"
                           R"("closedEyeSkipGroupOverN":false,"closedEyeGroupPeopleThreshold":10,)"
                           R"("underexposureEnabled":true,"underexposureSensitivity":"standard",)"
                           R"("overexposureEnabled":true,"overexposureSensitivity":"standard",)"
                           R"("blurEnabled":true,"blurSensitivity":"standard","blurSkipIfAnyFaceClear":false,)"
                           R"("duplicateEnabled":true,"duplicateSimilarity":"duplicate"})"));
  EXPECT_TRUE(SpSmartPickSettings::fromStoredText(defaults.toJson()).equalsSettings(defaults));

  // All thirteen fields differ from their defaults, so a field that toJson() or fromStoredText()
  // drops would come back as its default and break the comparison below. Designated initialisers
  // must follow the declaration order, so a reordered copyWith argument type stops this from
  // compiling.
  const SpSmartPickSettings changed = defaults.copyWith({.closedEyeEnabled = false,
                                                         .closedEyeSensitivity = SpSensitivity::strong,
                                                         .closedEyeSkipGroupOverN = true,
                                                         .closedEyeGroupPeopleThreshold = 4,
                                                         .underexposureEnabled = false,
                                                         .underexposureSensitivity = SpSensitivity::weak,
                                                         .overexposureEnabled = false,
                                                         .overexposureSensitivity = SpSensitivity::strong,
                                                         .blurEnabled = false,
                                                         .blurSensitivity = SpSensitivity::weak,
                                                         .blurSkipIfAnyFaceClear = true,
                                                         .duplicateEnabled = false,
                                                         .duplicateSimilarity = SpDuplicateSimilarity::similar});
  // Shows that equalsSettings() can say no; without this, the round-trip checks would prove
  // little.
  EXPECT_FALSE(changed.equalsSettings(defaults));
  const SpSmartPickSettings decoded = SpSmartPickSettings::fromStoredText(changed.toJson());
  EXPECT_TRUE(decoded.equalsSettings(changed));
  // These fields are also read directly, so the round trip does not rest on equalsSettings()
  // alone.
  EXPECT_EQ(decoded.closedEyeGroupPeopleThreshold, 4);
  EXPECT_EQ(decoded.duplicateSimilarity, SpDuplicateSimilarity::similar);
  EXPECT_TRUE(decoded.blurSkipIfAnyFaceClear);

  // copyWith takes only what is given.
  const SpSmartPickSettings one = changed.copyWith({.blurEnabled = true});
  EXPECT_TRUE(one.blurEnabled);
  // Still false although the default is true: the copy starts from the object it is called on, not
  // from the defaults.
  EXPECT_FALSE(one.closedEyeEnabled);
  EXPECT_EQ(one.blurSensitivity, SpSensitivity::weak);
}

// fromJson() reports a wrong type by throwing, while fromStoredText() answers the same kind of
// input with the defaults. Callers that must not fail on old or damaged rows need the latter.
TEST(SpSettingsTest, WrongTypesRaiseWhenReadDirectly) {
  // No conversion between numbers and booleans: 1 is not true for a switch, and true is not 1 for
  // the threshold.
  EXPECT_THROW(SpSmartPickSettings::fromJson(nlohmann::ordered_json::parse(R"({"blurEnabled":1})")),
               SpSettingsTypeError);
  EXPECT_THROW(SpSmartPickSettings::fromJson(nlohmann::ordered_json::parse(R"({"closedEyeGroupPeopleThreshold":true})")),
               SpSettingsTypeError);
}

// 4 is the stored form of a photo the analysis could not read; every other value out of range reads as the
// nearest end of idle … done.
TEST(SpRecordsTest, StoredStatesClampToTheNearestEnd) {
  // One stored number is read both as a session state and as an analysis state, because the two
  // scales end at different places.
  struct Case {
    QVariant stored;
    SpPickSessionState session;
    SpImageAnalysisState analysis;
  };
  // Session states run from 0 to 2, so 3, 4, 5 and 9 all read as completed. Analysis states run
  // from 0 to 3 with 4 apart: 5 falls back to done, not to unreadable. A null reads like 0 on both
  // scales.
  const Case cases[] = {{5, SpPickSessionState::completed, SpImageAnalysisState::done},
                        {4, SpPickSessionState::completed, SpImageAnalysisState::unreadable},
                        {3, SpPickSessionState::completed, SpImageAnalysisState::done},
                        {-1, SpPickSessionState::notStarted, SpImageAnalysisState::idle},
                        {QVariant(), SpPickSessionState::notStarted, SpImageAnalysisState::idle},
                        {9, SpPickSessionState::completed, SpImageAnalysisState::done},
                        {2, SpPickSessionState::completed, SpImageAnalysisState::analyzing},
                        {1, SpPickSessionState::running, SpImageAnalysisState::queued}};
  for (const Case& c : cases) {
    QVariantMap project = projectRow();
    project.insert(QStringLiteral("pick_session_state"), c.stored);
    QVariantMap image = imageRow();
    image.insert(QStringLiteral("analysis_state"), c.stored);
    EXPECT_EQ(SpProject::fromMap(project).pickSessionState, c.session) << c.stored.toString().toStdString();
    EXPECT_EQ(SpImage::fromMap(image).analysisState, c.analysis) << c.stored.toString().toStdString();
  }
  // The text form is the type name, a dot and the value name.
  EXPECT_EQ(spText(SpPickSessionState::notStarted), QStringLiteral("SpPickSessionState.notStarted"));
  EXPECT_EQ(spText(SpExportMarkKind::normal), QStringLiteral("SpExportMarkKind.normal"));
}

TEST(SpRecordsTest, AnyNonZeroMarkCountsAndOnlyUnmarkedPhotosAreNormal) {
  const SpImage plain = SpImage::fromMap(imageRow());
  EXPECT_TRUE(plain.isNormal());
  // An unknown width stays absent instead of turning into 0.
  EXPECT_EQ(plain.width, std::nullopt);
  EXPECT_EQ(plain.height, 600);
  for (const char* mark : {"m_blur", "ai_duplicate", "ai_closed_eye", "m_underexposure"}) {
    QVariantMap row = imageRow();
    // The value 2 makes sure the reading tests for non-zero and not for equality with 1.
    row.insert(QString::fromLatin1(mark), 2);
    const SpImage image = SpImage::fromMap(row);
    EXPECT_FALSE(image.isNormal()) << mark;
  }
  QVariantMap unreadable = imageRow();
  // spIndex() turns the state into its stored number, so the row is built as the database would
  // hold it.
  unreadable.insert(QStringLiteral("analysis_state"), spIndex(SpImageAnalysisState::unreadable));
  EXPECT_FALSE(SpImage::fromMap(unreadable).isNormal()) << "no mark, but the analysis could not read it";
  // Unreadable counts as finished although no verdict was reached, so waiting for all photos to
  // finish does not hang on such a photo.
  EXPECT_TRUE(SpImage::fromMap(unreadable).analysisFinished());
  QVariantMap row = imageRow();
  row.insert(QStringLiteral("ai_blur"), 2);
  // A null mark reads as not set; text in the same place fails the read, as the malformed rows
  // test shows.
  row.insert(QStringLiteral("m_overexposure"), QVariant());
  const SpImage image = SpImage::fromMap(row);
  EXPECT_TRUE(image.aiBlur);
  EXPECT_FALSE(image.mOverexposure);
  EXPECT_TRUE(image.hasIssue(SpPhotoFilterKind::blur));
  // The kind all names no single issue, so it is false even for a photo that has one.
  EXPECT_FALSE(image.hasIssue(SpPhotoFilterKind::all));
}

TEST(SpRecordsTest, MalformedRowsFailTheRead) {
  // Both helpers take the row by value and return the changed copy, so each expectation starts
  // from a full row with a single defect.
  const auto without = [](QVariantMap row, const char* key) {
    row.remove(QString::fromLatin1(key));
    return row;
  };
  const auto with = [](QVariantMap row, const char* key, QVariant value) {
    row.insert(QString::fromLatin1(key), value);
    return row;
  };
  // A required key that is missing fails the read, and so does text where a number belongs;
  // neither is replaced by a default.
  EXPECT_THROW(SpProject::fromMap(without(projectRow(), "name")), RecordError);
  EXPECT_THROW(SpProject::fromMap(with(projectRow(), "created_at", QStringLiteral("x"))), RecordError);
  EXPECT_THROW(SpImage::fromMap(without(imageRow(), "project_id")), RecordError);
  EXPECT_THROW(SpImage::fromMap(with(imageRow(), "is_deleted", QStringLiteral("no"))), RecordError);
  EXPECT_THROW(SpImage::fromMap(with(imageRow(), "m_blur", QStringLiteral("yes"))), RecordError);
  // Null is the tolerated case for is_deleted, in contrast to the text "no" above.
  EXPECT_NO_THROW(SpImage::fromMap(with(imageRow(), "is_deleted", QVariant())));
}

TEST(SpRecordsTest, ProjectMapsBackAndCopiesOnlyWhatIsGiven) {
  const SpProject project = SpProject::fromMap(projectRow());
  // The same twelve keys that projectRow() holds.
  EXPECT_EQ(project.toMap().keys().size(), 12);
  EXPECT_EQ(SpProject::fromMap(project.toMap()), project);
  EXPECT_EQ(project.toMap().value(QStringLiteral("pick_session_state")).toInt(), 1);
  // An absent time goes back as null, so it is not mistaken for time 0 on the next read.
  EXPECT_TRUE(project.toMap().value(QStringLiteral("pick_completed_at")).isNull());

  // Only the record changes here: the new name leaves the path as it was. Moving the directory
  // belongs to the repository's rename.
  const SpProject renamed = project.copyWith({.updatedAt = 99, .name = QStringLiteral("新名")});
  EXPECT_EQ(renamed.updatedAt, 99);
  EXPECT_EQ(renamed.name, QStringLiteral("新名"));
  EXPECT_EQ(renamed.path, project.path);
  EXPECT_EQ(renamed.settingsJson, project.settingsJson);
  EXPECT_EQ(renamed.pickStartedAt, 15);
}

}  // namespace
