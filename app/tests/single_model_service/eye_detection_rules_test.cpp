// The closed-eye check's rules on plain records: the verdict that counts, the counts, which photos each filter
// shows in each phase, the viewer's correction against the menu's, the closed-eye marks placed on a covered
// tile, and where the export puts each photo.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include "page/eye_detection/eye_detection_export.h"
#include "page/eye_detection/eye_detection_photo.h"
#include "page/eye_detection/eye_detection_tile_painter.h"

namespace {

EyePhotoState photoOf(EyeStatus status, std::optional<bool> detected, std::optional<bool> manual) {
  int id = 1;
  EyePhotoState photo = newEyePhotos({QStringLiteral("/p.jpg")}, id).front();
  photo.status = status;
  photo.detectedClosed = detected;
  photo.manualClosed = manual;
  return photo;
}

// pending, closed by the engine, open by the engine, closed corrected to open, open corrected to closed,
// pending but corrected to closed, failed (checked without a verdict of its own: open)
EyePhotoList mixedList() {
  return {photoOf(EyeStatus::Pending, std::nullopt, std::nullopt), photoOf(EyeStatus::Done, true, std::nullopt),
          photoOf(EyeStatus::Done, false, std::nullopt),            photoOf(EyeStatus::Done, true, false),
          photoOf(EyeStatus::Done, false, true),                     photoOf(EyeStatus::Pending, std::nullopt, true),
          photoOf(EyeStatus::Done, false, std::nullopt)};
}

TEST(EyeDetectionRules, CountsTakeOnlyCheckedPhotosWithTheCorrectionFirst) {
  EXPECT_EQ(countEyePhotos(mixedList()), (EyePhotoCounts{.total = 7, .detected = 5, .closed = 2, .normal = 3}));
  EXPECT_EQ(countEyePhotos({}), (EyePhotoCounts{.total = 0, .detected = 0, .closed = 0, .normal = 0}));
}

TEST(EyeDetectionRules, FiltersShowCheckedPhotosOfTheirVerdictOnlyOutsideTheIdlePhase) {
  struct Case {
    EyeDetectionPhase phase;
    EyePhotoFilter filter;
    QList<int> shown;
  };
  const std::vector<Case> cases{
      {EyeDetectionPhase::Idle, EyePhotoFilter::Closed, {0, 1, 2, 3, 4, 5, 6}},
      {EyeDetectionPhase::Running, EyePhotoFilter::All, {0, 1, 2, 3, 4, 5, 6}},
      {EyeDetectionPhase::Running, EyePhotoFilter::Closed, {1, 4}},
      {EyeDetectionPhase::Finished, EyePhotoFilter::Open, {2, 3, 6}},
      {EyeDetectionPhase::Finished, EyePhotoFilter::Closed, {1, 4}},
  };
  const EyePhotoList photos = mixedList();
  for (const Case& c : cases) {
    EXPECT_EQ(visibleEyePhotos(photos, c.phase, c.filter), c.shown)
        << "phase " << int(c.phase) << " filter " << int(c.filter);
  }
}

TEST(EyeDetectionRules, TheViewerClearsACorrectionThatMatchesTheEngineAndSetsAnyOther) {
  struct Case {
    std::optional<bool> detected;
    std::optional<bool> manualBefore;
    bool chosen;
    std::optional<bool> manualAfter;
  };
  const std::vector<Case> cases{
      {true, std::nullopt, false, false},       // open against the engine: a correction
      {true, false, true, std::nullopt},        // back to the engine's verdict: cleared
      {false, std::nullopt, false, std::nullopt},  // the engine's own verdict: nothing to keep
      {std::nullopt, std::nullopt, false, false},  // unchecked: every choice is a correction
      {std::nullopt, true, true, true},
  };
  for (const Case& c : cases) {
    EyePhotoState photo = photoOf(EyeStatus::Done, c.detected, c.manualBefore);
    applyEyeVerdictFromViewer(photo, c.chosen);
    EXPECT_EQ(photo.manualClosed, c.manualAfter);
  }
}

TEST(EyeDetectionRules, MarksFollowTheCoverFitOfThePhotoOnTheTile) {
  struct Case {
    QSizeF photo;
    QSizeF canvas;
    bridge::ClosedEyeRegion region;
    std::optional<QRectF> placed;
  };
  const std::vector<Case> cases{
      // a wide photo on a square tile: scaled by the height, cut at both sides
      {{400, 200}, {150, 150}, {100, 50, 40, 20}, QRectF(100 * 0.75 - 75, 37.5, 30, 15)},
      // a tall photo on a wide tile: scaled by the width, cut at top and bottom
      {{100, 400}, {200, 100}, {0, 200, 50, 10}, QRectF(0, 400 - 350, 100, 20)},
      // the same proportions: a plain scale
      {{300, 300}, {150, 150}, {30, 60, 90, 30}, QRectF(15, 30, 45, 15)},
      // no size from the engine: nothing drawn
      {{0, 300}, {150, 150}, {1, 1, 1, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<QRectF> placed = eyeRegionsOnCanvas({c.region}, c.photo, c.canvas);
    if (!c.placed) {
      EXPECT_TRUE(placed.empty());
      continue;
    }
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_NEAR(placed[0].x(), c.placed->x(), 1e-9);
    EXPECT_NEAR(placed[0].y(), c.placed->y(), 1e-9);
    EXPECT_NEAR(placed[0].width(), c.placed->width(), 1e-9);
    EXPECT_NEAR(placed[0].height(), c.placed->height(), 1e-9);
  }
}

TEST(EyeDetectionRules, ExportTargetsKeepNamesApartAndLeaveAPhotoInTheFolderAsItsOwnTarget) {
  QTemporaryDir root;
  const QString folder = root.filePath(QStringLiteral("闭眼检测结果"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("a"))));
  const QString inside = folder + QStringLiteral("/me.jpg");
  QFile file(inside);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const QStringList sources{root.filePath(QStringLiteral("a/me.jpg")), root.filePath(QStringLiteral("b/me.jpg")),
                            inside, root.filePath(QStringLiteral("a/you.png")), root.filePath(QStringLiteral("a/me.jpg"))};
  const QStringList targets = eyeExportTargets(folder, sources);
  EXPECT_EQ(targets, (QStringList{folder + QStringLiteral("/me_1.jpg"), folder + QStringLiteral("/me_2.jpg"), inside,
                                  folder + QStringLiteral("/you.png"), folder + QStringLiteral("/me_3.jpg")}));
}

}  // namespace
