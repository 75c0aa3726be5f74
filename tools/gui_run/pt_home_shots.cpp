/*
 * Drives the window with simulated clicks and key presses and hands the state reached after each
 * step to the caller's `shoot`. openToolsPane brings the pane up through the rail, then
 * capturePtHomeScreens goes through ptHomeTools by index, so that list, the pane's cards and
 * ptToolsPaneEntries must agree in order. A step acts, then waits up to `safety` for its effect;
 * the first one that fails ends the run with its text as the error.
 */
#include "pt_home_shots.h"

#include <QPointer>
#include <QScrollArea>

#include <vector>

#include "controller/app_pane_events.h"
#include "event_loop_wait.h"
#include "jigsaw/page/jigsaw_tool_dialog.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"
#include "photo_tools/page/batch_compress_dialog.h"
#include "photo_tools/page/exif_viewer_dialog.h"
#include "photo_tools/page/image_split_tool_dialog.h"
#include "photo_tools/page/image_to_pdf_dialog.h"
#include "photo_tools/page/raw_embedded_jpg_dialog.h"
#include "photo_tools/page/tools_pane.h"
#include "photo_tools/page/watermark_tool_dialog.h"
#include "shown_widgets.h"
#include "tool_pane_shots.h"
#include "user_input.h"

namespace {

// A card's tool: the key of its card and the dialog it opens, when that is shown.
struct PtHomeTool {
  QString key;
  std::function<QWidget*()> shownDialog;
};

// The lambda looks the dialog up anew at each call, so one entry tells both that the dialog has
// opened (not null) and that it has gone (null).
template <typename Dialog>
PtHomeTool toolOpening(const char* key) {
  return {QString::fromLatin1(key), [] { return static_cast<QWidget*>(shownWidget<Dialog>()); }};
}

// In the order of the pane's cards: capturePtHomeScreens compares by index, so a tool added to the
// pane needs its entry here at the same place.
const std::vector<PtHomeTool>& ptHomeTools() {
  static const std::vector<PtHomeTool> tools{
      toolOpening<JigsawToolDialog>("jigsaw"),         toolOpening<BatchCompressDialog>("batch_compress"),
      toolOpening<WatermarkToolDialog>("watermark"),   toolOpening<ImageSplitToolDialog>("image_split"),
      toolOpening<RawEmbeddedJpgDialog>("raw_embedded_jpg"), toolOpening<ImageToPdfDialog>("image_to_pdf"),
      toolOpening<ExifViewerDialog>("exif_viewer"),
  };
  return tools;
}

std::expected<ToolsPane*, QString> openToolsPane(QWidget& window, std::chrono::milliseconds safety) {
  const auto rail = railButtonInView(window, kToolsPaneIndex);
  if (!rail) return std::unexpected(rail.error());
  if (auto clicked = clickAsUserWhenFree(**rail, safety); !clicked) return std::unexpected(clicked.error());
  auto* home = window.findChild<AppHomeFrame*>();
  // The click only starts the switch. The current pane is asked for again at each poll, and the
  // cast gives null while another pane is current.
  const auto shown = waitUntil(
      [&] {
        const auto* pane = qobject_cast<ToolsPane*>(home->navPane()->currentPane());
        return pane != nullptr && pane->isVisible();
      },
      safety, QStringLiteral("the tools pane"));
  if (!shown) return std::unexpected(shown.error());
  return qobject_cast<ToolsPane*>(home->navPane()->currentPane());
}

}  // namespace

std::expected<void, QString> capturePtHomeScreens(QWidget& window, const QString& /*folder*/,
                                                  std::chrono::milliseconds safety,
                                                  const std::function<void(const QString& name, QWidget& window)>& shoot) {
  const auto opened = openToolsPane(window, safety);
  if (!opened) return std::unexpected(opened.error());
  // Guards against the pane being destroyed while a dialog is open: the pointer then turns null,
  // and the wait after Escape does not touch it.
  QPointer<ToolsPane> pane = *opened;
  const std::vector<PtHomeTool>& tools = ptHomeTools();
  // Checked before the loop, which uses one index for both the tools and the cards.
  if (pane->cards().size() != tools.size())
    return std::unexpected(QStringLiteral("the pane shows %1 cards, not %2").arg(pane->cards().size()).arg(tools.size()));
  shoot(QStringLiteral("pt_tools_pane"), window);
  for (size_t index = 0; index < tools.size(); ++index) {
    const PtHomeTool& tool = tools[index];
    if (ptToolsPaneEntries()[index].key != tool.key)
      return std::unexpected(QStringLiteral("card %1 is %2, not %3").arg(index).arg(ptToolsPaneEntries()[index].key, tool.key));
    PtToolEntryCard* card = pane->cards()[index];
    // A card below the visible part of the pane has to be scrolled in before a click can reach it.
    pane->scrollArea()->ensureWidgetVisible(card);
    if (auto clicked = clickAsUserWhenFree(*card, safety); !clicked) return std::unexpected(clicked.error());
    const auto shown = waitUntil([&] { return tool.shownDialog() != nullptr; }, safety,
                                 QStringLiteral("the dialog of the %1 card").arg(tool.key));
    if (!shown) return shown;
    shoot(QStringLiteral("pt_home_") + tool.key, window);
    pressKeyAsUser(*tool.shownDialog(), Qt::Key_Escape);
    // Both conditions matter: the next card can be clicked only once this dialog is gone and the
    // pane shows again.
    const auto closed = waitUntil([&] { return tool.shownDialog() == nullptr && pane && pane->isVisible(); }, safety,
                                  QStringLiteral("the %1 dialog closing back to the pane").arg(tool.key));
    if (!closed) return closed;
  }
  return {};
}
