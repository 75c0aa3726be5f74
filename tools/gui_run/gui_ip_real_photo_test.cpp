// The inpaint editor on a real window under Xvfb with the fitted models served ahead of the stand-ins: a
// blemish and an object brushed over with the mouse on a real photo, repaired on the real engine and
// exported, the export showing the hidden wood where they were. Every screen is written as a PNG into the
// folder given as the program's argument, for review.
#include "ip_real_photo_shots.h"
#include "public_models_run_test.h"

namespace {

TEST(GuiIpRealPhoto, ABlemishAndAnObjectBrushedOverARealPhotoAreRepairedAndExported) {
  expectPublicModelScreens(QStringLiteral("ip_real_failure"),
                           [](QWidget& window, const QString& photos, const QString&, std::chrono::milliseconds safety,
                              const auto& shoot) { return captureIpRealPhotoScreens(window, photos, safety, shoot); });
}

}  // namespace
