// Finding what a running app shows, anywhere on screen (dialogs and flyouts may be windows of their own):
// the visible widget of a type, a visible button by its text and an info bar by its words.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

class InfoBar;
class QAbstractButton;

// The first visible widget of type T; null when none is shown.
template <typename T>
T* shownWidget() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* typed = qobject_cast<T*>(widget);
    if (typed != nullptr && typed->isVisible()) return typed;
  }
  return nullptr;
}

// The visible, enabled button showing exactly `text`; null when none is.
QAbstractButton* shownButton(const QString& text);

// The visible info bar whose title or content is `text`; null when none is.
const InfoBar* shownInfoBar(const QString& text);
