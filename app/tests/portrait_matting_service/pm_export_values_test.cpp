// The values and names of a photo's full-size export: the channel conversion, the output name per background,
// the default layout and missing crop that send nothing, and the print resolution of a cropped ID photo.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include "portrait_matting/service/pm_export_values.h"

namespace {

// Feeds literal photos, presets and paths through the export helpers and compares the exact
// results, mostly as tables of input and expected value. The tests that claim names depend on the
// order of their calls, because a PmRunFileNames object remembers what it has given out. The
// resolution test first sends its specifications through the payload parser, since
// pmExportValuesFor looks them up in a parsed configuration by the id stored in the photo.
TEST(PmExportValuesTest, ChannelsRoundHalfAwayFromZeroAndStayInRange) {
  struct Case {
    double fraction;
    int expected;
  };
  // 0.3 * 255 is 76.5 and must become 77, and 10.5 must become 11; rounding halves to the even
  // number would give 76 and 10. The values -0.2 and 1.7 show that a fraction outside 0 to 1 is
  // clamped and does not wrap round.
  for (const Case& row : {Case{0.5, 128}, Case{0.0, 0}, Case{1.0, 255}, Case{-0.2, 0}, Case{1.7, 255},
                          Case{10.5 / 255, 11}, Case{0.3, 77}}) {
    SCOPED_TRACE(row.fraction);
    EXPECT_EQ(int(to255(row.fraction)), row.expected);
  }
}

TEST(PmExportValuesTest, TheOutputNameFollowsTheBackground) {
  const PortraitMattingBackgroundPreset transparent = pmBackgroundPresetAt(0);
  const PortraitMattingBackgroundPreset coloured = pmBackgroundPresetAt(3);
  // The table relies on what presets 0 and 3 are. These checks stop the test here if the preset
  // order changes, before the rows fail for a less obvious reason.
  ASSERT_TRUE(transparent.transparent);
  ASSERT_TRUE(coloured.color.has_value());
  // The same preset with its colour taken away, to show that a missing colour alone is enough to
  // choose PNG.
  PortraitMattingBackgroundPreset colourless = coloured;
  colourless.color.reset();
  struct Case {
    QString path;
    // A reference, so the presets above must outlive the table.
    const PortraitMattingBackgroundPreset& preset;
    QString expected;
  };
  // A coloured background keeps a JPEG extension exactly as spelled and turns any other into .jpg;
  // without a colour a PNG extension is kept and any other becomes .png. Only the last extension
  // is replaced, so a.b.tif gives a.b.png, and a name without one gets it appended.
  const Case cases[] = {
      {QStringLiteral("/s/b.jpeg"), coloured, QStringLiteral("b.jpeg")},
      {QStringLiteral("/s/b.jpeg"), transparent, QStringLiteral("b.png")},
      {QStringLiteral("/s/c.png"), coloured, QStringLiteral("c.jpg")},
      {QStringLiteral("/s/c.PNG"), transparent, QStringLiteral("c.PNG")},
      {QStringLiteral("/s/A.JPG"), coloured, QStringLiteral("A.JPG")},
      {QStringLiteral("/s/a.b.tif"), colourless, QStringLiteral("a.b.png")},
      {QStringLiteral("/s/noext"), coloured, QStringLiteral("noext.jpg")},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.path.toStdString());
    EXPECT_EQ(pmMattingOutputFileName(row.path, row.preset), row.expected);
  }
}

TEST(PmExportValuesTest, NamesGivenOutOrOnASourceTakeThePhotosId) {
  // The first source lies in the output folder once "/out/./" is normalised, so src.jpg counts as
  // taken. The second has the name a.jpg in another folder and does not block it.
  PmRunFileNames names(QStringLiteral("/out"), {QStringLiteral("/out/./src.jpg"), QStringLiteral("/elsewhere/a.jpg")});
  EXPECT_EQ(names.claim(QStringLiteral("a.jpg"), 1), QStringLiteral("a.jpg"));
  EXPECT_EQ(names.claim(QStringLiteral("a.jpg"), 2), QStringLiteral("2_a.jpg"));
  EXPECT_EQ(names.claim(QStringLiteral("A.jpg"), 3), QStringLiteral("A.jpg")) << "names compare with their case";
  EXPECT_EQ(names.claim(QStringLiteral("src.jpg"), 4), QStringLiteral("4_src.jpg"));
  // 2_a.jpg was given out by the second claim, so the prefix is put in front of the whole name,
  // existing prefix included.
  EXPECT_EQ(names.claim(QStringLiteral("2_a.jpg"), 5), QStringLiteral("5_2_a.jpg"));
}

// The id name is checked like any other: a source already called so, or a name given earlier in the run,
// moves it on to "_2", "_3" … before the extension, and no two claims share a name.
TEST(PmExportValuesTest, AnIdNameThatIsTakenTooMovesOnUntilFree) {
  PmRunFileNames names(QStringLiteral("/out"),
                       {QStringLiteral("/out/a.jpg"), QStringLiteral("/out/7_a.jpg"), QStringLiteral("/out/7_a_2.jpg"),
                        QStringLiteral("/out/b")});
  // The claims depend on each other, and a braced list is evaluated from left to right. The first
  // finds a.jpg, 7_a.jpg and 7_a_2.jpg taken by sources and gets 7_a_3.jpg; the third repeats the
  // request and gets 7_a_4.jpg. The last finds 9_b given out just before it.
  const QStringList claimed{names.claim(QStringLiteral("a.jpg"), 7), names.claim(QStringLiteral("7_a.jpg"), 8),
                            names.claim(QStringLiteral("a.jpg"), 7), names.claim(QStringLiteral("b"), 9),
                            names.claim(QStringLiteral("9_b"), 1)};
  EXPECT_EQ(claimed, (QStringList{QStringLiteral("7_a_3.jpg"), QStringLiteral("8_7_a.jpg"), QStringLiteral("7_a_4.jpg"),
                                  QStringLiteral("9_b"), QStringLiteral("1_9_b")}));
}

TEST(PmExportValuesTest, ADefaultLayoutAndNoCropSendNothingOfEither) {
  // Background 0 is the transparent preset, which is why the background below equals a
  // default-constructed one.
  const PmImage plain{.id = 1, .projectId = 1, .path = QStringLiteral("/s/a.jpg"), .backgroundIndex = 0};
  // The image is four times the size of the preview, yet a layout that was never moved must still
  // equal the default placement.
  const PmExportValues values = pmExportValuesFor(plain, std::nullopt, QSizeF(4000, 3000), QSizeF(1000, 750));
  EXPECT_EQ(values.placement, bridge::SubjectPlacement{});
  EXPECT_EQ(values.crop, bridge::CropRect{});
  EXPECT_EQ(values.background, bridge::MattingBackground{});

  PmImage shifted = plain;
  shifted.subjectOffsetX = 10;
  shifted.subjectOffsetY = -4;
  const PmExportValues unscaled = pmExportValuesFor(shifted, std::nullopt, QSizeF(4000, 3000), std::nullopt);
  EXPECT_EQ(unscaled.placement, (bridge::SubjectPlacement{.offset_x = 10.f, .offset_y = -4.f, .scale = 1.f}))
      << "without a preview size the offset stays";
}

// A photo cropped to a specification is written at the resolution the specification states; a photo not
// cropped, or a specification stating none or one a JPEG cannot hold, states none.
TEST(PmExportValuesTest, ACroppedIdPhotoCarriesItsSpecificationsResolution) {
  // Takes the resolution as a JSON value, so one helper covers a number, a text and, with an
  // undefined value, a missing key.
  const auto spec = [](const char* id, QJsonValue dpi) {
    QJsonObject json{{"id", id}, {"name", id}, {"category", "standard"}, {"widthPx", 413}, {"heightPx", 579}};
    if (!dpi.isUndefined()) json.insert(QStringLiteral("dpi"), dpi);
    return json;
  };
  // A resolution written as text is read as a number. 70000 is above 65535, the largest value the
  // 16-bit density field of a JPEG holds. None of the unusable values makes the parser reject the
  // payload.
  const std::optional<IdPhotoSpecsConfig> specs = IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{
      spec("at300", 300), spec("at350", QStringLiteral("350")), spec("none", QJsonValue::Undefined),
      spec("zero", 0), spec("huge", 70000), spec("word", QStringLiteral("高"))});
  struct Case {
    const char* specId;
    bool crop;
    std::optional<std::uint32_t> dpi;
  };
  // at300 appears with the crop on and off: the same specification gives 300 or nothing, depending
  // on the switch alone.
  const Case cases[] = {{"at300", true, 300},         {"at350", true, 350},          {"at300", false, std::nullopt},
                        {"none", true, std::nullopt}, {"zero", true, std::nullopt},  {"huge", true, std::nullopt},
                        {"word", true, std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.specId) + (c.crop ? " cropped" : " uncropped"));
    PmImage photo{.id = 1, .projectId = 1, .path = QStringLiteral("/s/a.jpg"), .backgroundIndex = 2};
    photo.idPhotoCropEnabled = c.crop;
    photo.idPhotoSpecId = QString::fromLatin1(c.specId);
    EXPECT_EQ(pmExportValuesFor(photo, specs, QSizeF(4000, 3000), std::nullopt).dpi, c.dpi);
  }
}

}  // namespace
