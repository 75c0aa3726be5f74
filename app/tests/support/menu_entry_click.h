// Chooses a menu's entry as the user does: a click where the menu shows it.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QtTest/QTest>

namespace test_support {

// False when the menu shows no entry `text`.
inline bool clickMenuEntry(QMenu& menu, const QString& text) {
  for (QAction* action : menu.actions()) {
    if (action->text() != text) continue;
    QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, Qt::NoModifier, menu.actionGeometry(action).center());
    return true;
  }
  return false;
}

}  // namespace test_support
