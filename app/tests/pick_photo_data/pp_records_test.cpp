// The pick records' readers and writers and the encodings of their JSON and colour columns.
#include <gtest/gtest.h>

#include <QVariantMap>

#include <functional>

#include "data/record_row.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/data/pp_column_codecs.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "pick_photo/data/pp_project.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/data/pp_upsell_packages.h"
#include "pick_photo/data/pp_upsell_template.h"

namespace {

using Ids = std::set<std::int64_t>;

// Fixes the variant's type to qlonglong. std::int64_t is a plain long on some platforms, and
// QVariant treats that as a different type, so every integer in these rows goes through here.
QVariant integer(std::int64_t value) { return QVariant::fromValue<qlonglong>(value); }

// The decoder is all or nothing: an element that is no number, or one outside the signed 64-bit
// range, discards its valid neighbours too. Expected values are sets, so order and duplicates in
// the text leave no trace: [3,1] equals {1, 3} and [5,5] equals {5}.
TEST(PpColumnCodecs, PackageIdsDecodeOnlyArraysOfNumbersInRange) {
  const struct {
    const char* text;
    Ids expected;
  } cases[] = {
      {"[3,1]", {1, 3}},
      {"[2.9, -1.5]", {-1, 2}},  // fractions truncate toward zero
      {"[5,5]", {5}},
      {"[]", {}},
      {"[\"3\"]", {}},
      {"[1,\"2\"]", {}},  // one non-number empties the whole set
      {"{\"a\":1}", {}},
      {"not json", {}},
      {"", {}},
      {"[1e30]", {}},
      {"[9223372036854775807]", {9223372036854775807}},
      {"[9223372036854775808]", {}},  // one past the 64-bit range
      {"[-9.3e18]", {}},
      {"[true]", {}},
      {"[null]", {}},
  };
  // The input text is streamed after the expectation, so a failure names the row of the table that
  // caused it.
  for (const auto& c : cases) {
    EXPECT_EQ(pp_codecs::decodePackageIds(QString::fromUtf8(c.text)), c.expected) << c.text;
  }
  // A NULL column reads the same as "[]", which lets the encoder below write an empty set as NULL
  // without losing anything.
  EXPECT_EQ(pp_codecs::decodePackageIds(std::nullopt), Ids{});
}

// Ids are held in an ordered set, so {9, 2, 5} is written as [2,5,9] whatever order it was given
// in. Equal selections therefore give equal column text.
TEST(PpColumnCodecs, PackageIdsEncodeAscendingWithoutSpacesAndEmptyAsNull) {
  EXPECT_EQ(PpSettingsRepository::encodeSelectedUpsellPackageIds({9, 2}), QStringLiteral("[2,9]"));
  EXPECT_EQ(PpSettingsRepository::encodeSelectedUpsellPackageIds({9, 2, 5}), QStringLiteral("[2,5,9]"));
  EXPECT_EQ(PpSettingsRepository::encodeSelectedUpsellPackageIds({}), std::nullopt);
  // The parentheses around the expected set keep the preprocessor from splitting its braces at the
  // commas into extra macro arguments.
  EXPECT_EQ(PpSettingsRepository::decodeSelectedUpsellPackageIds(QStringLiteral("[2,5,9]")), (Ids{2, 5, 9}));
}

// Unlike the package ids, an element of another type does not empty the list but becomes its JSON
// spelling: 12 turns into "12" and true into "true". Text that is not a complete JSON array still
// gives an empty list, as the unclosed bracket case shows.
TEST(PpColumnCodecs, ServicesReadEveryElementAsTextAndWriteUtf8AsIs) {
  const struct {
    const char* text;
    QStringList expected;
  } cases[] = {
      {"[\"a\",12]", {QStringLiteral("a"), QStringLiteral("12")}},
      {"[\"精修\",true,1.5]", {QStringLiteral("精修"), QStringLiteral("true"), QStringLiteral("1.5")}},
      {"[]", {}},
      {"{\"a\":1}", {}},
      {"[\"a\"", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(pp_codecs::decodeServices(QString::fromUtf8(c.text)), c.expected) << c.text;
  EXPECT_EQ(pp_codecs::decodeServices(std::nullopt), QStringList{});
  EXPECT_EQ(pp_codecs::encodeServices({QStringLiteral("精修 10 张"), QStringLiteral("a\"b")}),
            QStringLiteral("[\"精修 10 张\",\"a\\\"b\"]"));
  EXPECT_EQ(pp_codecs::encodeServices({}), std::nullopt);
}

// A colour may be stored as an integer or as decimal digits in text, and both must give the same
// kind of value. 4278190335 is larger than a signed 32-bit integer can hold, so the field and its
// parser have to work in 64 bits.
TEST(PpColumnCodecs, TextColourReadsIntegersAndDigitsElseOpaqueWhite) {
  const struct {
    QVariant stored;
    std::int64_t expected;
  } cases[] = {
      {QVariant(), 4294967295},
      {integer(16711680), 16711680},
      {QStringLiteral("4278190335"), 4278190335},
      {QStringLiteral("red"), 4294967295},
      {QStringLiteral(""), 4294967295},
      {QStringLiteral("1.5"), 4294967295},
      {QStringLiteral("99999999999999999999"), 4294967295},  // past 64 bits: no overflow, the default
  };
  for (const auto& c : cases) {
    // The colour goes through the whole preset reader, not a codec of its own, so this also covers
    // the column name the reader looks up.
    const QVariantMap row{{QStringLiteral("id"), integer(1)}, {QStringLiteral("wm_text_color"), c.stored}};
    EXPECT_EQ(PpPickPreset::fromMap(row).wmTextColor, c.expected) << c.stored.toString().toStdString();
  }
}

// Each map below holds exactly the keys its reader insists on. Adding an optional column to one of
// them would break the test, because the loop expects a throw for every key it removes.
TEST(PpRecords, RequiredFieldsMissingOrOfAnotherTypeAreErrors) {
  const QVariantMap project{{QStringLiteral("id"), integer(1)},         {QStringLiteral("name"), QStringLiteral("p")},
                            {QStringLiteral("path"), QStringLiteral("/p")}, {QStringLiteral("created_at"), integer(2)},
                            {QStringLiteral("updated_at"), integer(3)}};
  const QVariantMap image{{QStringLiteral("id"), integer(1)},          {QStringLiteral("project_id"), integer(1)},
                          {QStringLiteral("path"), QStringLiteral("/a.jpg")}, {QStringLiteral("name"), QStringLiteral("a.jpg")},
                          {QStringLiteral("created_at"), integer(2)}};
  const QVariantMap tpl{{QStringLiteral("id"), integer(1)}, {QStringLiteral("created_at"), integer(2)},
                        {QStringLiteral("updated_at"), integer(3)}};
  const QVariantMap category{{QStringLiteral("id"), integer(1)}, {QStringLiteral("name"), QStringLiteral("c")}};
  const struct {
    const char* record;
    QVariantMap complete;
    // The readers return different record types. Wrapping each in a lambda that drops the result
    // gives them one signature, so they fit in one table.
    std::function<void(const QVariantMap&)> read;
  } records[] = {
      {"PpProject", project, [](const QVariantMap& m) { PpProject::fromMap(m); }},
      {"PpImage", image, [](const QVariantMap& m) { PpImage::fromMap(m); }},
      {"PpUpsellTemplate", tpl, [](const QVariantMap& m) { PpUpsellTemplate::fromMap(m); }},
      {"PpUpsellTemplateCategory", category, [](const QVariantMap& m) { PpUpsellTemplateCategory::fromMap(m); }},
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.record);
    // The complete map must read cleanly first. Otherwise the throws expected below could come
    // from some other fault in the map and would prove nothing about the key under test.
    EXPECT_NO_THROW(r.read(r.complete));
    for (const QString& key : r.complete.keys()) {
      // Each round changes fresh copies, so just one key is wrong at a time.
      QVariantMap missing = r.complete;
      missing.remove(key);
      EXPECT_THROW(r.read(missing), RecordError) << key.toStdString();
      QVariantMap wrongType = r.complete;
      // The wrong value depends on the column: name and path are text and get the integer 5, while
      // the others are integers and get the text "x". A reader that quietly turned 5 into "5"
      // would fail here.
      wrongType[key] = key == QLatin1String("name") || key == QLatin1String("path") ? QVariant(integer(5))
                                                                                     : QVariant(QStringLiteral("x"));
      EXPECT_THROW(r.read(wrongType), RecordError) << key.toStdString();
    }
  }
}

TEST(PpRecords, NullColumnsReadTheirDefaults) {
  // image_count is present but null, while the phase and preset columns are absent altogether.
  // Both forms must lead to the default.
  const PpProject project = PpProject::fromMap(QVariantMap{
      {QStringLiteral("id"), integer(1)}, {QStringLiteral("name"), QStringLiteral("p")},
      {QStringLiteral("path"), QStringLiteral("/p")}, {QStringLiteral("created_at"), integer(2)},
      {QStringLiteral("updated_at"), integer(3)}, {QStringLiteral("image_count"), QVariant()}});
  EXPECT_EQ(project.imageCount, 0);
  EXPECT_EQ(project.pickPhase, 0);
  EXPECT_EQ(project.presetId, std::nullopt);
  // The project is const, so the new phase comes back in another record and the one read above
  // keeps phase 0.
  EXPECT_EQ(project.withPickPhase(2).pickPhase, 2);

  const PpProjectSettings settings =
      PpProjectSettings::fromMap(QVariantMap{{QStringLiteral("id"), integer(4)}, {QStringLiteral("project_id"), integer(1)}});
  const PpPickPreset preset = PpPickPreset::fromMap(QVariantMap{{QStringLiteral("id"), integer(5)}});
  // Settings and presets share these options through a common base. Checking both through base
  // pointers holds them to one set of defaults; the casts give the braced list a single element
  // type.
  for (const PpPickOptions* options : {static_cast<const PpPickOptions*>(&settings), static_cast<const PpPickOptions*>(&preset)}) {
    EXPECT_EQ(options->pickMode, 1);
    EXPECT_EQ(options->statusRemark, 0);
    EXPECT_EQ(options->statusTags, 1);
    EXPECT_EQ(options->randomOrder, 0);
    EXPECT_EQ(options->isPassMode, 0);
    EXPECT_EQ(options->recommendPinFirst, 0);
    EXPECT_EQ(options->upsellEnabled, 0);
    EXPECT_EQ(options->upsellPerPhotoExtra, 0);
    EXPECT_EQ(options->upsellPackagesAllowMulti, 0);  // as the package rules count it
    EXPECT_EQ(options->wmEnabled, 0);
    EXPECT_EQ(options->wmType, 0);
    EXPECT_EQ(options->wmLayout, 0);
    EXPECT_EQ(options->wmGridIndex, 4);
    EXPECT_EQ(options->wmOpacity, 30);
    EXPECT_EQ(options->wmTextColor, 4294967295);
    // The nullable columns stay unset instead of becoming 0 or empty text, so "no count given" can
    // be told from a count of zero.
    EXPECT_EQ(options->baseSelectableCount, std::nullopt);
    EXPECT_EQ(options->tags, std::nullopt);
    EXPECT_EQ(options->wmText, std::nullopt);
    EXPECT_EQ(options->wmImageFile, std::nullopt);
  }
  EXPECT_EQ(settings.pickListLayout, 0);
  EXPECT_EQ(settings.pickThumbFit, 1);
  EXPECT_EQ(settings.pickShowPhotoInfo, 0);
  EXPECT_EQ(settings.selectedUpsellPackageIds, std::nullopt);
  EXPECT_EQ(preset.name, QStringLiteral("默认"));
  EXPECT_EQ(preset.isDefault, 0);

  // A package reads from an id alone: even its owner's id falls back to 0 instead of throwing,
  // unlike the required project_id of an image.
  const PpProjectUpsellPackage package = PpProjectUpsellPackage::fromMap(QVariantMap{{QStringLiteral("id"), integer(6)}});
  // QString compares null and empty as equal, so this accepts either form.
  EXPECT_EQ(package.name, QString());
  EXPECT_EQ(package.projectId, 0);
  EXPECT_EQ(package.services, QStringList{});
  EXPECT_EQ(package.strikePriceCents, std::nullopt);
}

// Compares names and order alone, not values, so default-constructed records are enough. Adding,
// dropping or moving a column in a writer must be matched here.
TEST(PpRecords, WrittenMapsHoldTheirColumnsInTableOrder) {
  // Flattens a row to its column names joined by commas, so that a mismatch shows up as two
  // readable strings.
  const auto columns = [](const PpRowValues& values) {
    QStringList names;
    for (const PpColumnValue& value : values) names.append(QString::fromLatin1(value.column));
    return names.join(u',');
  };
  PpProjectSettings settings;
  // The record's own id is not among the written columns, here or in the rows below.
  EXPECT_EQ(columns(settings.toRow()),
            QStringLiteral("project_id,pick_mode,status_remark,status_tags,tags,random_order,is_pass_mode,"
                           "recommend_pin_first,base_selectable_count,upsell_enabled,upsell_per_photo_extra,"
                           "upsell_packages_allow_multi,pick_list_layout,pick_thumb_fit,pick_show_photo_info,wm_enabled,"
                           "wm_type,wm_layout,wm_grid_index,wm_opacity,wm_text,wm_text_color,wm_image_file,"
                           "selected_upsell_package_ids"));
  EXPECT_EQ(columns(PpPickPreset{}.toRow()),
            QStringLiteral("name,is_default,pick_mode,status_remark,status_tags,tags,random_order,is_pass_mode,"
                           "recommend_pin_first,base_selectable_count,upsell_enabled,upsell_per_photo_extra,"
                           "upsell_packages_allow_multi,wm_enabled,wm_type,wm_layout,wm_grid_index,wm_opacity,wm_text,"
                           "wm_text_color,wm_image_file"));
  EXPECT_EQ(columns(PpImage{}.toInsertRow()),
            QStringLiteral("project_id,path,name,width,height,status,stars,flag,recommended,tags,remark,order_num,created_at"));
  EXPECT_EQ(columns(PpGlobalDefaultUpsellPackage{}.toRow()),
            QStringLiteral("pick_preset_id,name,photo_count,services_json,price_cents,strike_price_cents,is_recommended,"
                           "is_required,sort_order"));
  // The row carries updated_at but no created_at, so whoever inserts a new template has to supply
  // the creation time separately.
  EXPECT_EQ(columns(PpUpsellTemplate{}.toRow()),
            QStringLiteral("category_id,name,photo_count,services_json,price_cents,strike_price_cents,updated_at"));
}

TEST(PpRecords, PackagesFromTemplatesAndPhotosFromImagesCopyTheirValues) {
  PpUpsellTemplate tpl;
  tpl.id = 7;
  tpl.name = QStringLiteral("加片");
  tpl.photoCount = 5;
  tpl.priceCents = 900;
  tpl.strikePriceCents = 1200;
  tpl.services = {QStringLiteral("精修")};
  // The arguments are the owner's id, the template and the sort order. The owner is a project here
  // and a pick preset in the next line.
  const PpProjectUpsellPackage forProject = PpProjectUpsellPackage::fromTemplate(3, tpl, 4);
  const PpGlobalDefaultUpsellPackage forPreset = PpGlobalDefaultUpsellPackage::fromTemplate(8, tpl, 2);
  // The copy does not take over the template's id 7. It keeps 0, the value of a package that has
  // no row yet.
  EXPECT_EQ(forProject.id, 0);
  EXPECT_EQ(forProject.projectId, 3);
  EXPECT_EQ(forPreset.pickPresetId, 8);
  for (const PpUpsellPackageFields* package : {static_cast<const PpUpsellPackageFields*>(&forProject),
                                               static_cast<const PpUpsellPackageFields*>(&forPreset)}) {
    EXPECT_EQ(package->name, tpl.name);
    EXPECT_EQ(package->photoCount, 5);
    EXPECT_EQ(package->priceCents, 900);
    EXPECT_EQ(package->strikePriceCents, 1200);
    EXPECT_EQ(package->services, tpl.services);
    // A template sets neither flag, so both kinds of package start out neither recommended nor
    // required.
    EXPECT_EQ(package->isRecommended, 0);
    EXPECT_EQ(package->isRequired, 0);
  }
  // The position comes from the caller's last argument, 4 and 2, and not from the template.
  EXPECT_EQ(forProject.sortOrder, 4);
  EXPECT_EQ(forPreset.sortOrder, 2);

  PpImage image;
  image.id = 11;
  image.path = QStringLiteral("/p/a.jpg");
  image.name = QStringLiteral("a.jpg");
  image.width = 4000;
  image.height = 3000;
  image.stars = 3;
  image.retouchedPath = QStringLiteral("/p/.vexilo_cache/1/a.jpg");
  // The photo takes the image's id as imageId and its name as fileName, so the two records use
  // different names for the same values.
  const LocalPhoto photo = LocalPhoto::fromImage(image);
  EXPECT_EQ(photo.imageId, 11);
  EXPECT_EQ(photo.fileName, QStringLiteral("a.jpg"));
  // The image's pixel size is given as whole numbers, while the photo's is compared as floating
  // point.
  EXPECT_DOUBLE_EQ(photo.width, 4000.0);
  EXPECT_EQ(photo.stars, 3);
  EXPECT_EQ(photo.retouchedPath, image.retouchedPath);
  // A pending removal is a state of the photo alone with no counterpart set on the image, so a
  // fresh copy starts without it.
  EXPECT_FALSE(photo.removalPending);
}

}  // namespace
