/*
 * Finds the brush options bar on screen, checks how its parts are laid out, then clicks the brush
 * button and checks where the picker opens. Failed layout and position checks put the measured
 * rectangles into their error text, so the message alone tells what was on screen. The picker is
 * sent Escape before its position check is answered, so a misplaced picker does not stay in the
 * way of later steps.
 */
#include "ogp_brush_options_shots.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <vector>

#include "event_loop_wait.h"
#include "optimal_group_photo/tools/ogp_clone_options_bar.h"
#include "page/component/common/toggle_switch.h"
#include "shown_widgets.h"
#include "user_input.h"

namespace {

// Position first, then size: a rectangle at (4, 2), 30 wide and 20 high, reads "4,2 30×20".
QString rectText(const QRect& rect) {
  return QStringLiteral("%1,%2 %3×%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// Each part shown whole (nothing of it cut by the toolbar round it), none over another, the switch at its
// full size.
std::expected<void, QString> checkBarLaidOut(const OgpCloneOptionsBar& bar) {
  const std::vector<std::pair<QString, QWidget*>> parts{{QStringLiteral("the brush button"), bar.brushButton()},
                                                        {QStringLiteral("设置取样点"), bar.pickSourceLabel()},
                                                        {QStringLiteral("the switch"), bar.pickSourceSwitch()}};
  for (const auto& [name, part] : parts) {
    if (!part->isVisible()) return std::unexpected(QStringLiteral("%1 is not shown").arg(name));
    // The visible region is in the part's own coordinates, as rect() is, so the two compare
    // directly: a part 80 wide of which 60 show gives 60 against 80 and is refused.
    const QRect seen = part->visibleRegion().boundingRect();
    if (seen != part->rect())
      return std::unexpected(QStringLiteral("%1 shows %2 of its %3").arg(name, rectText(seen), rectText(part->rect())));
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Starting at i + 1 compares each pair once and no part with itself. geometry() is relative to
    // the parent, so the parts must share one.
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      if (parts[i].second->geometry().intersects(parts[j].second->geometry()))
        return std::unexpected(QStringLiteral("%1 (%2) lies over %3 (%4)")
                                   .arg(parts[i].first, rectText(parts[i].second->geometry()), parts[j].first,
                                        rectText(parts[j].second->geometry())));
    }
  }
  const ToggleSwitch& toggle = *bar.pickSourceSwitch();
  // The loop above measures a part against its current size, so a switch squeezed by the layout
  // would still pass there. Its size hint catches that.
  if (toggle.width() < toggle.sizeHint().width() || toggle.height() < toggle.sizeHint().height())
    return std::unexpected(QStringLiteral("the switch is %1 of the %2 × %3 it needs")
                               .arg(rectText(toggle.rect()))
                               .arg(toggle.sizeHint().width())
                               .arg(toggle.sizeHint().height()));
  return {};
}

// The picker's flyout whole inside the window and on its screen.
std::expected<void, QString> checkPickerInside(QWidget& window, const QWidget& flyout) {
  // For a top-level widget frameGeometry() is in global coordinates, which is why the flyout's own
  // window is passed here and not the picker inside it.
  const QRect shown = flyout.frameGeometry();
  if (!window.frameGeometry().contains(shown))
    return std::unexpected(QStringLiteral("the brush picker at %1 reaches out of the window at %2")
                               .arg(rectText(shown), rectText(window.frameGeometry())));
  if (const QScreen* screen = window.screen(); screen != nullptr && !screen->availableGeometry().contains(shown))
    return std::unexpected(QStringLiteral("the brush picker at %1 reaches off the screen %2")
                               .arg(rectText(shown), rectText(screen->availableGeometry())));
  return {};
}

}  // namespace

std::expected<void, QString> checkBrushOptionsWithEdits(QWidget& window, std::chrono::milliseconds safety,
                                                        const OgpShoot& shoot) {
  // Clicks and waits run the event loop, in which the bar may be deleted, so the waits test this
  // pointer before using it.
  QPointer<OgpCloneOptionsBar> bar = shownWidget<OgpCloneOptionsBar>();
  if (!bar) return std::unexpected(QStringLiteral("no brush options in the toolbar"));
  if (auto laidOut = checkBarLaidOut(*bar); !laidOut) {
    shoot(QStringLiteral("ogp_brush_options_failure"), window);
    return std::unexpected(QStringLiteral("the brush options: %1").arg(laidOut.error()));
  }
  if (auto clicked = clickAsUserWhenFree(*bar->brushButton(), safety); !clicked) return clicked;
  const auto opened = waitUntil([&] { return bar && bar->openPicker() != nullptr; }, safety,
                                QStringLiteral("the brush picker"));
  if (!opened) return opened;
  QWidget& flyout = *bar->openPicker()->window();
  shoot(QStringLiteral("ogp_brush_picker"), window);
  // The result is kept rather than returned at once, so that Escape is pressed either way.
  const auto inside = checkPickerInside(window, flyout);
  pressKeyAsUser(flyout, Qt::Key_Escape);
  if (!inside) return inside;
  return waitUntil([&] { return !bar || bar->openPicker() == nullptr; }, safety,
                   QStringLiteral("the brush picker closed by Escape"));
}
