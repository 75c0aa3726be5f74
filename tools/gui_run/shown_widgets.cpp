#include "shown_widgets.h"

#include <QAbstractButton>

#include "page/component/common/info_bar.h"

QAbstractButton* shownButton(const QString& text) {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button != nullptr && button->isVisible() && button->isEnabled() && button->text() == text) return button;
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
