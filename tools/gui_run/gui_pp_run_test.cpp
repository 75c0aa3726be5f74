// The client selection screens on a real window under Xvfb, after a first run that signs in on a machine where
// remote picking is possible: remote picking switched on through the pick pane's switch dialog, a dropped
// folder of 200 photos made into a pick project whose page shows them all in its masonry grid, the grid scrolled
// to its end, the pick and delivery link dialogs, the project's settings (tick mode chosen) and the preset
// manager, three photos ticked with the dock and the package chooser, a client in Chromium ticking and
// confirming, a watermark switched on, and the link invalidated under the client. Every screen is written as a PNG into the folder given as the
// program's argument (the client's into its browser/ folder), for review.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "pp_shots.h"
#include "tool_run_test.h"

namespace {

TEST(GuiPpRun, ADroppedFolderBecomesAPickProjectThatAClientInChromiumPicksAndConfirms) {
  const QString browserShots = QDir(QCoreApplication::arguments().value(1)).filePath(QStringLiteral("browser"));
  expectToolScreens(
      QStringLiteral("pp_failure"),
      [&](QWidget& window, const QString& folder, std::chrono::milliseconds safety,
          const std::function<void(const QString& name, QWidget& window)>& shoot) {
        return capturePpScreens(window, folder, browserShots, safety, shoot);
      },
      {"pp_pane", "pp_remote_pick_dialog", "pp_remote_pick_on", "pp_create_dialog", "pp_page_star_mode",
       "pp_page_scrolled_end", "pp_pick_share_dialog", "pp_delivery_share_dialog", "pp_pane_project",
       "pp_settings_basic", "pp_settings_watermark", "pp_settings_packages", "pp_settings_package_added",
       "pp_preset_manager", "pp_page_tick_mode", "pp_page_ticked_dock", "pp_package_chooser",
       "pp_page_browser_confirmed", "pp_pane_picked", "pp_settings_watermark_on", "pp_pick_link_invalidated"},
      true);
}

}  // namespace
