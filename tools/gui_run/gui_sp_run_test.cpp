// Smart pick on a real window under Xvfb, after a first run that signs in: the smart pick pane reached through
// the rail, a dropped folder of generated photos made into a project, the pick run on the real engine with the
// contract models the model host serves, and the page shot while it runs and after it, its counts and marks
// checked as the title bar and the grid show them; a photo cut short after the import rests under the pointer
// and its tooltip says why it could not be read. Every screen is written as a PNG into the folder given as
// the program's argument, for review.
#include <gtest/gtest.h>

#include "sp_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiSpRun, ADroppedFolderIsPickedOnTheEngineAndThePageShowsItsMarks) {
  expectToolScreens(QStringLiteral("sp_failure"), captureSpScreens,
                    {"sp_pane", "sp_create_dialog", "sp_page_imported", "sp_page_picking", "sp_page_picked",
                     "sp_page_unreadable_tip"});
}

}  // namespace
