// Finding what a running app shows, anywhere on screen (dialogs and flyouts may be windows of their own):
// the visible widget of a type, a visible button by its text, an info bar by its words, and whether the
// photos under a widget have faded in.
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

class InfoBar;
class QAbstractButton;
class QLabel;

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

// The visible label showing exactly `text` (as its text or, for rich text, its accessible name); null when none is.
const QLabel* shownLabel(const QString& text);

// The visible info bar whose title or content is `text`; null when none is.
const InfoBar* shownInfoBar(const QString& text);

// Every fading photo view under `root` shown at full strength (or showing its error): a shot mid-fade
// would catch a dimmed photo, or none at all just after its decode.
bool photosFadedIn(const QWidget& root);
