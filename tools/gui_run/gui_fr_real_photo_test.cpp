// The face restoration page on a real window under Xvfb with the fitted models served ahead of the
// stand-ins: a degraded real portrait restored in the preview and exported closer to the original. Every
// screen is written as a PNG into the folder given as the program's argument, for review.
#include "fr_real_photo_shots.h"
#include "public_models_run_test.h"

namespace {

TEST(GuiFrRealPhoto, ADegradedRealPortraitIsRestoredInThePreviewAndExportedCloserToTheOriginal) {
  expectPublicModelScreens(QStringLiteral("fr_real_failure"), captureFrRealPhotoScreens);
}

}  // namespace
