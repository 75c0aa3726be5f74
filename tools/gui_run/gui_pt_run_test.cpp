// The tools the home frame opens on a real window under Xvfb, after a first run that signs in: the rail's
// tools pane, each of its seven cards opening its tool's dialog, which Escape closes back to the pane; and the
// single-model tools getting their models from the model host and working on generated photos on the real
// engine. Every screen is written as a PNG into the folder given as the program's argument, for review; each
// test is a ctest entry of its own (a first run each).
#include <gtest/gtest.h>

#include "pt_home_shots.h"
#include "sm_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPtRun, EveryCardOfTheToolsPaneOpensItsToolAndEscapeReturnsToThePane) {
  expectToolScreens(QStringLiteral("pt_home_failure"), capturePtHomeScreens,
                    {"pt_tools_pane", "pt_home_jigsaw", "pt_home_batch_compress", "pt_home_watermark",
                     "pt_home_image_split", "pt_home_raw_embedded_jpg", "pt_home_image_to_pdf", "pt_home_exif_viewer"});
}

TEST(GuiSmRun, SingleModelToolsDownloadTheirModelsThenRestoreEnlargeAndCheckEyesOnTheRealEngine) {
  expectToolScreens(QStringLiteral("sm_failure"), captureSmScreens,
                    {"sm_fr_download_prompt", "sm_fr_downloading", "sm_fr_reopened_downloading", "sm_fr_import_box",
                     "sm_fr_face_parsing_prompt", "sm_fr_preview", "sm_fr_compare_held", "sm_fr_exported",
                     "sm_sr_download_prompt", "sm_sr_downloading", "sm_sr_reopened_downloading", "sm_sr_import_box",
                     "sm_sr_photos", "sm_sr_done", "sm_eye_download_prompt", "sm_eye_download_dialog", "sm_eye_results",
                     "sm_eye_closed_only", "sm_eye_exported"},
                    false, smModelHostArguments());
}

}  // namespace
