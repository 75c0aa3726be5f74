// The ID-photo crop: the centred rectangle of the specification's ratio, the specification a photo resolves
// to, the replacement of an id that is no longer selectable, and the crop values for the engine.
#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "portrait_matting/service/pm_id_photo_crop.h"

namespace {

// Checks the crop arithmetic on bare numbers, then the choice of specification for a photo, using
// one list built here. The list has two selectable entries, one_inch before square, so one_inch is
// the expected fallback. The custom entry is appended after parsing because the parser would drop
// it. Resolving leaves the photo as it is, while pmEnsureIdPhotoSpecId writes the replacement into
// it, so the order of those two calls matters.
IdPhotoSpecsConfig config() {
  const auto spec = [](const char* id, int width, int height, bool custom = false) {
    return QJsonObject{{"id", id}, {"name", id}, {"category", "standard"}, {"widthPx", width}, {"heightPx", height},
                       {"custom", custom}};
  };
  IdPhotoSpecsConfig parsed =
      IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{spec("one_inch", 295, 413), spec("square", 600, 600)});
  // A stored photo may name an entry that the list no longer offers.
  IdPhotoSpec custom;
  custom.id = QStringLiteral("custom");
  custom.name = QStringLiteral("自定义");
  custom.category = QStringLiteral("other");
  custom.custom = true;
  parsed.specs.append(custom);
  return parsed;
}

TEST(PmIdPhotoCrop, CentredRectangleOfTheSpecificationsRatio) {
  struct Case {
    double imageWidth, imageHeight, specWidth, specHeight;
    QRectF expected;
  };
  // 295:413 equals 5:7. A 4000 x 3000 image is wider than that, so the full height stays, the
  // width is 3000 * 5 / 7 = 2142.857 and the left edge is (4000 - 2142.857) / 2 = 928.571. An
  // image that is too tall keeps its width and is cut evenly at top and bottom. A zero in either
  // size returns the whole image, so there is no division by zero.
  const Case cases[] = {
      {4000, 3000, 295, 413, QRectF(928.5714, 0, 2142.8571, 3000)},
      {3000, 4000, 295, 413, QRectF(71.4286, 0, 2857.1429, 4000)},
      {590, 826, 295, 413, QRectF(0, 0, 590, 826)},
      {1000, 500, 600, 600, QRectF(250, 0, 500, 500)},
      {500, 1000, 600, 600, QRectF(0, 250, 500, 500)},
      {0, 3000, 295, 413, QRectF(0, 0, 0, 3000)},
      {4000, 3000, 0, 413, QRectF(0, 0, 4000, 3000)},
  };
  for (const Case& entry : cases) {
    const QRectF rect =
        computeIdPhotoCenterCropRect(entry.imageWidth, entry.imageHeight, entry.specWidth, entry.specHeight);
    SCOPED_TRACE(testing::Message() << entry.imageWidth << "x" << entry.imageHeight);
    // The expected values are rounded to four decimals, hence the tolerance.
    EXPECT_NEAR(rect.left(), entry.expected.left(), 1e-3);
    EXPECT_NEAR(rect.top(), entry.expected.top(), 1e-3);
    EXPECT_NEAR(rect.width(), entry.expected.width(), 1e-3);
    EXPECT_NEAR(rect.height(), entry.expected.height(), 1e-3);
  }
}

TEST(PmIdPhotoCrop, CropNeedsTheSwitchAndASelectableSpecification) {
  const std::optional<IdPhotoSpecsConfig> specs = config();
  PmImage image{.idPhotoCropEnabled = true, .idPhotoSpecId = "square"};
  const bridge::CropRect crop = pmIdPhotoExportCropParams(image, specs, 1000, 500);
  // 250 and 500 are exact as floats, so these compare without a tolerance.
  EXPECT_EQ(crop.x, 250.0f);
  EXPECT_EQ(crop.y, 0.0f);
  EXPECT_EQ(crop.w, 500.0f);
  EXPECT_EQ(crop.h, 500.0f);
  image.idPhotoCropEnabled = false;
  // With the switch off the engine gets a default rectangle, the same value as for a photo that
  // was never cropped.
  EXPECT_EQ(pmIdPhotoExportCropParams(image, specs, 1000, 500), bridge::CropRect{});
  image.idPhotoCropEnabled = true;
  // An absent list and an empty list end the same way: no rectangle, even though the switch is on
  // and the photo names a specification.
  EXPECT_EQ(pmIdPhotoCropRectFor(image, std::nullopt, 1000, 500), std::nullopt);
  EXPECT_EQ(pmIdPhotoCropRectFor(image, IdPhotoSpecsConfig{}, 1000, 500), std::nullopt)
      << "no selectable specification: no crop";
}

TEST(PmIdPhotoCrop, AStoredIdNoLongerSelectableIsReplacedButCropsWithTheFirstMeanwhile) {
  const std::optional<IdPhotoSpecsConfig> specs = config();
  struct Case {
    QString stored;
    QString resolved;
    QString ensured;
  };
  // An empty id, one that is in the list but not selectable and one that is unknown are treated
  // alike: each gives way to the first selectable specification.
  const Case cases[] = {
      {"square", "square", "square"},
      {"", "one_inch", "one_inch"},
      {"custom", "one_inch", "one_inch"},
      {"gone", "one_inch", "one_inch"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.stored.toStdString());
    PmImage image{.idPhotoSpecId = entry.stored};
    // The dereference relies on the list having a selectable entry; without one there is nothing
    // to resolve to.
    EXPECT_EQ(pmResolvedIdPhotoSpec(image, specs)->id, entry.resolved);
    EXPECT_EQ(image.idPhotoSpecId, entry.stored) << "resolving stores nothing";
    pmEnsureIdPhotoSpecId(image, specs);
    EXPECT_EQ(image.idPhotoSpecId, entry.ensured);
  }
  PmImage untouched{.idPhotoSpecId = "custom"};
  // While no list has been loaded the stored id is kept, even one that would be replaced later, so
  // a choice is not lost before the specifications arrive.
  pmEnsureIdPhotoSpecId(untouched, std::nullopt);
  EXPECT_EQ(untouched.idPhotoSpecId, QStringLiteral("custom"));
}

}  // namespace
