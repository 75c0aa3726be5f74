// The home frame's body: the 88-pixel rail of feature buttons on the left, which scrolls when the window is
// too short (showing whole buttons only), and the pane of the controller's pane index filling the rest. Pane buttons switch the pane
// through the controller; the two tool buttons open their tools and are never selected.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/home/home_tools.h"
#include "page/home/rail_scroll_area.h"

class AppController;
class AppTelemetry;
class QStackedLayout;
class RailButton;

// Builds the pane of an index; null while that tool's pages are not there (an empty area shows instead).
using HomePaneFactory = std::function<std::unique_ptr<QWidget>(int paneIndex)>;
// Builds one tool's pane; the start-up gathers them by pane index into the factory.
using HomePaneBuilder = std::function<std::unique_ptr<QWidget>()>;

class APP_EXPORT CustomAppNavPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRailWidth = 88;
  static constexpr int kRailPadding = 8;  // above the first entry and below the last

  CustomAppNavPane(AppController& controller, AppTelemetry& telemetry, HomeToolHooks tools, HomePaneFactory panes,
                   QWidget* parent = nullptr);

  // The rail's buttons from top to bottom (dividers left out).
  const std::vector<RailButton*>& railButtons() const { return _buttons; }
  RailButton* paneButton(int paneIndex) const;
  // The pane shown now; the empty area when its tool has no pages yet.
  QWidget* currentPane() const { return _pane; }
  int shownPaneIndex() const { return _shownIndex; }
  RailScrollArea* rail() const { return _rail; }

 private:
  QWidget* buildRail();
  void refresh();
  void showPane(int index);

  QPointer<AppController> _controller;
  AppTelemetry& _telemetry;
  HomeToolHooks _tools;
  HomePaneFactory _panes;
  RailScrollArea* _rail = nullptr;
  std::vector<RailButton*> _buttons;
  std::vector<int> _buttonPanes;  // per button: its pane, or -1 for a tool
  QWidget* _paneHost = nullptr;
  QWidget* _pane = nullptr;
  int _shownIndex = -1;
};
