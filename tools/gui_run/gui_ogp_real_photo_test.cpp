// The best group photo tool on a real window under Xvfb with the public models served ahead of the stand-ins
// (as scripts/run.sh serves them): a burst of real group photos of three sizes imported into one project,
// each photo chosen with the mouse and checked as drawn, and a face replaced by mouse, smartly or directly;
// and a burst of one framing whose first shot shows a face with shut eyes, mended by mouse or by one click.
// Every screen is written as a PNG into the folder given as the program's argument, for review.
#include "ogp_real_photo_shots.h"
#include "public_models_run_test.h"

#include "optimal_group_photo/tools/ogp_face_flyout_values.h"

namespace {

void expectRealBurst(int replaceMode, const QString& failureShot) {
  expectPublicModelScreens(failureShot, [replaceMode](QWidget& window, const QString& photos, const QString& sourceDir,
                                                      std::chrono::milliseconds safety, const auto& shoot) {
    return captureOgpRealPhotos(window, photos, sourceDir, safety, shoot, replaceMode);
  });
}

TEST(GuiOgpRealPhotos, EachPhotoOfABurstOfMixedSizesIsDrawnFittedWithItsFacesAndOneIsReplacedByMouse) {
  expectRealBurst(kOgpReplaceModeSmart, QStringLiteral("ogp_real_failure"));
}

TEST(GuiOgpRealPhotos, AFaceInShadowReplacedDirectlyTakesItsLight) {
  expectRealBurst(kOgpReplaceModeDirect, QStringLiteral("ogp_real_direct_failure"));
}

void expectShutEyesMended(OgpShutEyeMend mend, const QString& failureShot) {
  expectPublicModelScreens(failureShot, [mend](QWidget& window, const QString& photos, const QString& sourceDir,
                                               std::chrono::milliseconds safety, const auto& shoot) {
    return captureOgpShutEyeBurst(window, photos, sourceDir, safety, shoot, mend);
  });
}

// Shut eyes pull her likeness to her open-eyed shots down; her place in the burst keeps them her donors.
TEST(GuiOgpRealPhotos, ShutEyesOfABurstAreReplacedByMouseWithTheSamePersonsOtherShot) {
  expectShutEyesMended(OgpShutEyeMend::byMouse, QStringLiteral("ogp_shut_eye_mouse_failure"));
}

TEST(GuiOgpRealPhotos, ShutEyesOfABurstAreMendedByOneClick) {
  expectShutEyesMended(OgpShutEyeMend::byOneClick, QStringLiteral("ogp_shut_eye_one_click_failure"));
}

}  // namespace
