// The header of a tool's project pane: the tool's title over its one-line description in the secondary
// text colour (a tool still in testing shows the beta glyph after its title), and at the right the button "使用教程" (tooltip "查看教程") that opens the tool's tutorial.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class QLabel;
class QPushButton;

struct ProjectPaneHeaderLook {
  QString title;
  int titlePixelSize = 22;
  QFont::Weight titleWeight = QFont::DemiBold;
  QString subtitle;
  int subtitlePixelSize = 13;
  std::optional<int> tutorialHeight;  // none: the button's own
  bool tutorialIcon = false;          // a help icon before the button's text
  bool tutorial = true;               // false: no tutorial button
  bool betaBadge = false;             // the icon font's beta glyph after the title
};

struct ProjectPaneHeader {
  std::unique_ptr<QWidget> widget;
  QLabel* title = nullptr;
  QLabel* subtitle = nullptr;
  QPushButton* tutorial = nullptr;  // null without the button
  QLabel* badge = nullptr;          // null without the beta glyph
};

// `onTutorial` runs on a click of the tutorial button.
APP_EXPORT ProjectPaneHeader buildProjectPaneHeader(const ProjectPaneHeaderLook& look, std::function<void()> onTutorial);
