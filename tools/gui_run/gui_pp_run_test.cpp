// The client selection screens on a real window under Xvfb, after a first run that signs in on a machine where
// remote picking is possible: remote picking switched on through the pick pane's switch dialog, a dropped
// folder of 200 photos made into a pick project whose page shows them all in its masonry grid, the grid scrolled
// to its end, and the pick and delivery link dialogs from the title bar's share menu. Every screen is written as a PNG into the folder given
// as the program's argument, for review.
#include <gtest/gtest.h>

#include "pp_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPpRun, RemotePickingOnAndADroppedFolderOfTwoHundredPhotosMakeAPickPageWithItsLinkDialogs) {
  expectToolScreens(QStringLiteral("pp_failure"), capturePpScreens,
                    {"pp_pane", "pp_remote_pick_dialog", "pp_remote_pick_on", "pp_create_dialog", "pp_page_star_mode",
                     "pp_page_scrolled_end", "pp_pick_share_dialog", "pp_delivery_share_dialog"},
                    true);
}

}  // namespace
