// The client selection screens on a real window under Xvfb, after a first run that signs in: the remote pick
// switch dialog from the pick pane, a dropped folder of 200 photos made into a pick project whose page shows
// them all in its masonry grid, three of them ticked with the mouse so that the confirm dock counts them, and
// the grid scrolled to its end. Every screen is written as a PNG into the folder given as the program's
// argument, for review.
#include <gtest/gtest.h>

#include "pp_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPpRun, ADroppedFolderOfTwoHundredPhotosBecomesAPickPageWhoseTicksBringUpTheDock) {
  expectToolScreens(QStringLiteral("pp_failure"), capturePpScreens,
                    {"pp_pane", "pp_remote_pick_dialog", "pp_create_dialog", "pp_page_tick_mode", "pp_page_ticked_dock",
                     "pp_page_scrolled_end"});
}

}  // namespace
