// The portrait retouch screens on a real window under Xvfb, after a first run that signs in: a dropped folder
// of photos made into a project whose page renders them on the real engine, edited, compared, selected and
// cropped with pointer events through the window, and a slider of each section below the face tabs dragged
// after a tab switch; then real photos of several sizes and shapes, PNG and JPEG, imported a second time with
// the import's progress counted soon after the drop, and each drawn at its own aspect with the zoom of its own
// pixels; last a copy of one cut short, named at import and left out, beside one lacking only its end marker,
// imported whole. Every screen is written as a PNG into the folder
// given as the program's argument, for review.
#include <gtest/gtest.h>

#include "pr_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPrRun, ADroppedFolderBecomesAProjectWhosePhotosAreEditedComparedAndCropped) {
  expectToolScreens(QStringLiteral("pr_failure"), capturePrScreens,
                    {"pr_pane", "pr_create_dialog", "pr_page_colour", "pr_exposure_raised", "pr_show_original",
                     "pr_two_selected", "pr_raw_photo", "pr_page_portrait", "pr_later_sliders", "pr_crop_panel",
                     "pr_crop_tall", "pr_cropped", "pr_delete_question", "pr_deleted", "pr_real_imported",
                     "pr_real_e_肖像", "pr_real_f_肖像", "pr_real_g_咖啡", "pr_real_h_猫", "pr_real_i_肖像",
                     "pr_real_j_大图", "pr_real_edited", "pr_real_presets", "pr_cut_photo_named"});
}

}  // namespace
