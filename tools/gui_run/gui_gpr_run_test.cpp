// The group photo roster's screens on a real window under Xvfb, after a first run that signs in: a dropped
// folder made into a project, its class photo seated on the real engine with the single photos bound, the row
// count confirmed, a face named with the mouse and the keyboard, and the roster workbook, the name sheet and the
// transparent roster (its style edited in its dialog) saved through the system's chooser and read back by
// openpyxl and Pillow. Every screen is written as a PNG into the folder given as the
// program's argument, for review.
#include <gtest/gtest.h>

#include "gpr_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiGprRun, ADroppedClassIsSeatedNamedAndExportedAsAWorkbookANameSheetAndATransparentRoster) {
  expectToolScreens(QStringLiteral("gpr_failure"), captureGprScreens,
                    {"gpr_pane", "gpr_create_dialog", "gpr_row_count", "gpr_seated", "gpr_face_dialog", "gpr_face_named",
                     "gpr_export_confirm", "gpr_exported", "gpr_name_sheet_confirm", "gpr_transparent_dialog",
                     "gpr_transparent_exported"});
}

}  // namespace
