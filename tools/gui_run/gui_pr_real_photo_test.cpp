// The portrait retouch page on a real window under Xvfb with the fitted models served ahead of the
// stand-ins: a real portrait's skin smoothed and whitened, or its flaws removed, at a strong setting through
// the portrait panel, the preview's skin losing its fine detail and growing lighter while the eyes keep theirs;
// and a photo of four people whose body sliders leave two alone, the page naming those two once 瘦腰 is dragged.
// Every screen is written as a PNG into the folder given as the program's argument, for review.
#include "pr_group_body_notice_shots.h"
#include "pr_real_retouch_shots.h"
#include "public_models_run_test.h"

namespace {

// One retouch of the astronaut through the window, its screens shot.
void expectRealRetouch(PrRealRetouch retouch) {
  expectPublicModelScreens(QStringLiteral("pr_real_failure"),
                           [retouch](QWidget& window, const QString& photos, const QString&, std::chrono::milliseconds safety,
                                     const auto& shoot) { return capturePrRealRetouchScreens(window, photos, safety, shoot, retouch); });
}

TEST(GuiPrRealPhoto, StrongSmoothingAndWhiteningSmoothAndLightenARealPortraitsSkinAndKeepItsEyes) {
  expectRealRetouch(PrRealRetouch::SmoothAndWhiten);
}

TEST(GuiPrRealPhoto, StrongFlawRemovalKeepsTheLookOfARealPortraitsSkinAndEyes) { expectRealRetouch(PrRealRetouch::RemoveFlaws); }

// Four people side by side, two of them ending at the shoulders: dragging 瘦腰 brings the notice naming them.
TEST(GuiPrRealPhoto, DraggingTheWaistSliderOnAGroupPhotoNamesThePersonsItLeavesAlone) {
  expectPublicModelScreens(QStringLiteral("pr_group_failure"),
                           [](QWidget& window, const QString& photos, const QString& sourceDir, std::chrono::milliseconds safety,
                              const auto& shoot) { return capturePrGroupBodyNoticeScreens(window, photos, sourceDir, safety, shoot); });
}

}  // namespace
