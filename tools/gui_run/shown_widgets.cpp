/*
 * Searches the application's widgets afresh at each call and returns the first match, in no order
 * a caller may count on when two widgets show the same text. The pointers stay owned by the app
 * and are good only while their widget lives, so waits should call again instead of keeping one.
 */
#include "shown_widgets.h"

#include <QAbstractButton>
#include <QLabel>

#include <algorithm>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/info_bar.h"

QAbstractButton* shownButton(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button != nullptr && button->isVisible() && button->isEnabled() && button->text() == text) return button;
  }
  return nullptr;
}

const QLabel* shownLabel(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    const auto* label = qobject_cast<QLabel*>(widget);
    // A dialog's body is rich text for its line height; its plain words are its accessible name.
    if (label != nullptr && label->isVisible() && (label->text() == text || label->accessibleName() == text)) return label;
  }
  return nullptr;
}

const InfoBar* shownInfoBar(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    const auto* bar = qobject_cast<InfoBar*>(widget);
    if (bar != nullptr && bar->isVisible() && (bar->title() == text || bar->content() == text)) return bar;
  }
  return nullptr;
}

// True as well when there are no such views under `root`. A view showing an error counts as done
// whatever its opacity, so a failed photo does not hold up a wait.
bool photosFadedIn(const QWidget& root) {
  return std::ranges::all_of(root.findChildren<FadeInImageWidget*>(), [](const FadeInImageWidget* image) {
    return image->showsError() || image->opacity() >= 1.0;
  });
}
