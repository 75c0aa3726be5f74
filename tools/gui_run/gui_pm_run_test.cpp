// The portrait matting screens on a real window under Xvfb, after a first run that signs in: a dropped folder
// of photos made into a project whose page downloads the matting model from the model host, mattes the photos
// on the real engine, puts them on a background, moves the figure and crops to an ID-photo specification of
// the cloud stand-in, writes a print sheet of it into a folder the desktop cannot show (its summary, then the
// warning naming the folder beside it; the dialog staying open until Escape closes it), exports the photos (the
// cropped one at its specification's print resolution, as Pillow reads it), all with pointer and key events
// through the window, then shows the cached preview when opened again. Every screen is written as a PNG into
// the folder given as the program's argument, for review.
#include <gtest/gtest.h>

#include "pm_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPmRun, ADroppedFolderIsMattedPutOnABackgroundCroppedAndShownFromTheCacheWhenOpenedAgain) {
  expectToolScreens(QStringLiteral("pm_failure"), capturePmScreens,
                    {"pm_pane", "pm_create_dialog", "pm_download_prompt", "pm_page_matted", "pm_background_blue",
                     "pm_figure_dragged", "pm_id_photo_crop", "pm_layout_exported", "pm_pane_project", "pm_reopened"});
}

}  // namespace
