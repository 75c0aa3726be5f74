// The inpaint screens on a real window under Xvfb, after a first run that signs in: a dropped folder of
// photos (and a text file named .jpg, left out and named) made into a project whose editor, the model removed from the models folder first, downloads it from the model host, takes a stroke
// drawn with the mouse, repairs it on Enter on the real engine, repairs a second stroke and takes it back with
// Ctrl+Z, and exports the result, which Pillow reads back. Every screen is written as a PNG into the folder given as the program's argument, for review.
#include <gtest/gtest.h>

#include "ip_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiIpRun, ADroppedFolderIsPaintedRepairedAndExported) {
  expectToolScreens(QStringLiteral("ip_failure"), captureIpScreens,
                    {"ip_pane", "ip_create_dialog", "ip_download_prompt", "ip_editor_imported", "ip_editor_pending",
                     "ip_editor_repaired", "ip_editor_undone", "ip_exported"});
}

}  // namespace
