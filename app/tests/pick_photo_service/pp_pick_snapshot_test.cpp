// Snapshot and patch messages: keys in their order, a project without settings, the photo order rules and
// what is never sent.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "pick_photo/service/pp_pick_snapshot.h"
#include "pick_photo/service/pp_wm_revision.h"

namespace {

using Ordered = nlohmann::ordered_json;

// Builds project data in memory, has it turned into message text and parses that text back to
// compare keys and values. The sorting rules are tested on their own first, then the snapshot,
// then the patch that carries a single photo. Parsing uses ordered_json because it keeps keys as
// they were written, where the plain json type would sort them and hide a changed order. The last
// test also compares the raw bytes, which parsing alone would not check.
std::vector<std::string> keysOf(const Ordered& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// Both paths carry the marker /secret/, so a search of the finished text shows whether either one
// leaked.
PpImage photo(std::int64_t id, const char* name, std::int64_t recommended = 0) {
  PpImage image;
  image.id = id;
  image.projectId = 12;
  image.name = QString::fromLatin1(name);
  image.path = QStringLiteral("/secret/") + image.name;
  image.retouchedPath = QStringLiteral("/secret/copy.jpg");
  image.recommended = recommended;
  image.width = 6000;
  image.height = 4000;
  return image;
}

std::vector<std::string> namesOf(const std::vector<PpImage>& photos) {
  std::vector<std::string> names;
  for (const PpImage& p : photos) names.push_back(p.name.toStdString());
  return names;
}

TEST(PpPickSnapshotTest, PhotosAreOrderedByTheProjectsRules) {
  const std::vector<PpImage> stored = {photo(1, "IMG_2"), photo(2, "IMG_10", 1), photo(3, "img_1")};
  PpProjectSettings settings;
  // Names compare without regard to case and by the value of their digits: a plain byte order
  // would put IMG_10 before IMG_2 and img_1 last. Pinning moves the recommended IMG_10 to the
  // front. With randomOrder set the stored order stays as it is and pinning has no effect.
  const struct {
    std::int64_t randomOrder, pinFirst;
    std::vector<std::string> order;
  } cases[] = {{0, 0, {"img_1", "IMG_2", "IMG_10"}},
               {0, 1, {"IMG_10", "img_1", "IMG_2"}},
               {1, 1, {"IMG_2", "IMG_10", "img_1"}},
               {1, 0, {"IMG_2", "IMG_10", "img_1"}}};
  for (const auto& c : cases) {
    // The settings object is reused, so both fields are set in every round.
    settings.randomOrder = c.randomOrder;
    settings.recommendPinFirst = c.pinFirst;
    EXPECT_EQ(namesOf(ppSortRemotePickPhotos(stored, settings)), c.order) << c.randomOrder << c.pinFirst;
  }
  // Missing settings sort like the first case, by name and without pinning.
  EXPECT_EQ(namesOf(ppSortRemotePickPhotos(stored, std::nullopt)), (std::vector<std::string>{"img_1", "IMG_2", "IMG_10"}));
}

TEST(PpPickSnapshotTest, SnapshotKeysInOrderAndNothingPrivate) {
  PpPickSnapshotData data;
  data.projectId = 12;
  data.project = PpProject{};
  data.project->name = QStringLiteral("婚礼");
  data.project->pickPhase = 2;
  PpProjectSettings settings;
  settings.baseSelectableCount = 20;
  settings.wmText = QStringLiteral("样片");
  // The stored text comes out as a real array in ascending order, [3,9].
  settings.selectedUpsellPackageIds = QStringLiteral("[9,3]");
  // This value is set but has no key in the expected list below, so it must not be sent.
  settings.pickListLayout = 1;
  data.settings = settings;
  // photoCount and strikePriceCents are left unset on purpose: the message must still carry them,
  // as 0 and null.
  PpProjectUpsellPackage package;
  package.id = 3;
  package.name = QStringLiteral("精修");
  package.services = {QStringLiteral("调色"), QStringLiteral("液化")};
  package.priceCents = 9900;
  package.isRequired = 1;
  data.packages = {package};
  data.photos = {photo(7, "a.jpg")};
  data.photos[0].tags = QStringLiteral("x,y");

  const QByteArray text = ppPickSnapshotJson(data);
  // The search runs over the raw text, so a path is found under whatever key it might appear.
  EXPECT_FALSE(text.contains("/secret/"));
  const Ordered snapshot = Ordered::parse(text.toStdString());
  EXPECT_EQ(keysOf(snapshot), (std::vector<std::string>{"type", "projectId", "projectName", "pickPhase", "settings", "photos"}));
  EXPECT_EQ(snapshot["type"], "snapshot");
  EXPECT_EQ(snapshot["projectName"], "婚礼");
  EXPECT_EQ(snapshot["pickPhase"], 2);
  const Ordered& s = snapshot["settings"];
  // The list is complete and in order, so a setting that is added, dropped or moved in the message
  // has to be changed here too.
  EXPECT_EQ(keysOf(s), (std::vector<std::string>{"upsellPackages", "pickMode", "statusRemark", "statusTags", "tags",
                                                  "randomOrder", "isPassMode", "recommendPinFirst", "baseSelectableCount",
                                                  "upsellEnabled", "upsellPerPhotoExtraCents", "upsellPackagesAllowMulti",
                                                  "wmEnabled", "wmType", "wmLayout", "wmGridIndex", "wmOpacity", "wmText",
                                                  "wmTextColor", "wmImageFile", "wmRevision", "selectedUpsellPackageIds"}));
  EXPECT_EQ(s["baseSelectableCount"], 20);
  // An unset text keeps its key and is sent as null.
  EXPECT_TRUE(s["tags"].is_null());
  EXPECT_EQ(s["wmRevision"], ppWmRevision(settings));
  EXPECT_EQ(s["selectedUpsellPackageIds"], Ordered::parse("[3,9]"));
  // Comparing two ordered objects also compares the order of their keys, so this checks the
  // package's layout as well as its values.
  EXPECT_EQ(s["upsellPackages"][0], Ordered::parse(R"({"id":3,"name":"精修","photoCount":0,"services":["调色","液化"],
      "priceCents":9900,"strikePriceCents":null,"isRecommended":0,"isRequired":1})"));
  EXPECT_EQ(keysOf(snapshot["photos"][0]), (std::vector<std::string>{"id", "name", "width", "height", "status", "stars",
                                                                      "flag", "recommended", "tags", "remark"}));
  EXPECT_EQ(snapshot["photos"][0]["tags"], "x,y");
  EXPECT_TRUE(snapshot["photos"][0]["remark"].is_null());
}

TEST(PpPickSnapshotTest, WithoutSettingsOrProjectRowAndThePatch) {
  // Neither the project nor the settings are filled in. The name then falls back to an empty text
  // and the phase to 0, and of the settings only the empty package list remains.
  PpPickSnapshotData data;
  data.projectId = 12;
  const Ordered snapshot = Ordered::parse(ppPickSnapshotJson(data).toStdString());
  EXPECT_EQ(snapshot["projectName"], "");
  EXPECT_EQ(snapshot["pickPhase"], 0);
  EXPECT_EQ(snapshot["settings"], Ordered::parse(R"({"upsellPackages":[]})"));
  EXPECT_EQ(snapshot["photos"], Ordered::array());

  const Ordered patch = Ordered::parse(ppPickPatchJson(12, photo(7, "a.jpg")).toStdString());
  EXPECT_EQ(keysOf(patch), (std::vector<std::string>{"type", "projectId", "photos"}));
  EXPECT_EQ(patch["type"], "patch");
  ASSERT_EQ(patch["photos"].size(), 1u);
  EXPECT_EQ(patch["photos"][0]["id"], 7);
  EXPECT_EQ(patch["photos"][0]["width"], 6000);
}

// The photos' objects are written onto the text directly: the text must be the library's own compact dump of
// the message it holds (so escapes, numbers and order are the library's), and each photo must hold its fields.
TEST(PpPickSnapshotTest, PhotoObjectsAreTheLibrarysDumpOfTheirFieldsWhateverTheirText) {
  // Half of a surrogate pair has no UTF-8 form of its own. The expected value goes through
  // toStdString, so the message must replace it in the same way.
  const QString loneSurrogate(QChar(0xD800));
  // The rows cover both ends of the 64-bit range, quotes, backslashes, control characters and a
  // NUL inside a text, which needs the explicit length. QString() and nullopt are separate cases:
  // the first must be sent as "" and the second as null.
  const struct {
    std::int64_t id;
    QString name;
    std::optional<QString> tags, remark;
  } cases[] = {
      {1, QStringLiteral("IMG_0001.jpg"), std::nullopt, std::nullopt},
      {-7, QStringLiteral("婚礼照片.jpg"), QStringLiteral("x,y"), QStringLiteral("眼睛再亮一点")},
      {std::numeric_limits<std::int64_t>::max(), QStringLiteral("😀 a\"b\\c/d.jpg"), QString(), QStringLiteral("\"q\"")},
      {std::numeric_limits<std::int64_t>::min(), QStringLiteral("\b\f\n\r\t.jpg"), QStringLiteral("a\nb"), std::nullopt},
      {0, QString::fromLatin1("\x01\x1f\x7f", 3), std::nullopt, QString::fromLatin1("\x00 end", 5)},
      {42, loneSurrogate + QStringLiteral(".jpg"), loneSurrogate, QString()},
      {43, QString(), QStringLiteral("\\"), QStringLiteral("\u2028\u2029\uFEFF")},
  };
  PpPickSnapshotData data;
  data.projectId = 12;
  PpProjectSettings settings;
  // Sorting by name would move the photos, and the loop below compares them with data.photos by
  // index.
  settings.randomOrder = 1;  // the repository's order: the table's
  data.settings = settings;
  for (const auto& c : cases) {
    PpImage image = photo(c.id, "");
    image.name = c.name;
    image.tags = c.tags;
    image.remark = c.remark;
    // The id is reused as width to send the extreme values through a second number field. Dividing
    // by -2 flips the sign without overflow: the smallest id gives 2^62, where dividing by -1
    // would not fit.
    image.width = c.id;
    image.height = c.id / -2;
    image.status = 1;
    image.stars = 5;
    image.flag = 2;
    // A value above 1 has to arrive as 3, since the message repeats what is stored and does not
    // clamp it.
    image.recommended = 3;
    data.photos.push_back(image);
  }
  const auto textOrNull = [](const std::optional<QString>& text) {
    return text ? Ordered(text->toStdString()) : Ordered(nullptr);
  };
  const auto expected = [&](const PpImage& p) {
    return Ordered{{"id", p.id}, {"name", p.name.toStdString()}, {"width", p.width}, {"height", p.height},
                   {"status", p.status}, {"stars", p.stars}, {"flag", p.flag}, {"recommended", p.recommended},
                   {"tags", textOrNull(p.tags)}, {"remark", textOrNull(p.remark)}};
  };
  const QByteArray text = ppPickSnapshotJson(data);
  const Ordered snapshot = Ordered::parse(text.toStdString());
  // Parsing accepts spaces and other spellings of an escape, but dump writes one compact form.
  // Equal bytes therefore show that the text was already in that form.
  EXPECT_EQ(QByteArray::fromStdString(snapshot.dump()), text);
  ASSERT_EQ(snapshot["photos"].size(), data.photos.size());
  for (std::size_t i = 0; i < data.photos.size(); ++i) {
    EXPECT_EQ(snapshot["photos"][i], expected(data.photos[i])) << i;
    const QByteArray patch = ppPickPatchJson(12, data.photos[i]);
    const Ordered parsed = Ordered::parse(patch.toStdString());
    EXPECT_EQ(QByteArray::fromStdString(parsed.dump()), patch) << i;
    // Ordered::array makes the one-photo list an array explicitly, because braces around a single
    // value can be taken as the value itself.
    EXPECT_EQ(parsed, (Ordered{{"type", "patch"}, {"projectId", 12}, {"photos", Ordered::array({expected(data.photos[i])})}}))
        << i;
  }
}

}  // namespace
