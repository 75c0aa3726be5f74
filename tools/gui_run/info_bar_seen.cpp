/*
 * Decides from the bar's entry, then its fade, then the widget found on screen at its centre.
 */
#include "info_bar_seen.h"

#include <QApplication>

#include "page/component/common/fading_shadow_effect.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/info_bar_entry.h"

bool infoBarSeen(const InfoBar& bar) {
  const auto* entry = qobject_cast<const InfoBarEntry*>(bar.parentWidget());
  if (entry == nullptr || entry->isBarHidden() || entry->isClosing()) return false;
  const auto* fade = qobject_cast<const FadingShadowEffect*>(entry->graphicsEffect());
  // Without such an effect the bar counts as fully faded in.
  if (fade != nullptr && fade->opacity() < 1.0) return false;
  // With no widget of this application there, the result is false.
  const QWidget* under = QApplication::widgetAt(bar.mapToGlobal(bar.rect().center()));
  return under == &bar || bar.isAncestorOf(under);
}
