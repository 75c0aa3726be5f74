// The best group photo tool on a real window under Xvfb with the public models served ahead of the stand-ins
// (as scripts/run.sh serves them): a burst of real group photos of three sizes imported into one project,
// each photo chosen with the mouse and checked as drawn, and a face replaced by mouse. Every screen is written
// as a PNG into the folder given as the program's argument, for review.
#include "ogp_real_photo_shots.h"
#include "public_models_run_test.h"

namespace {

TEST(GuiOgpRealPhotos, EachPhotoOfABurstOfMixedSizesIsDrawnFittedWithItsFacesAndOneIsReplacedByMouse) {
  expectPublicModelScreens(QStringLiteral("ogp_real_failure"), captureOgpRealPhotos);
}

}  // namespace
