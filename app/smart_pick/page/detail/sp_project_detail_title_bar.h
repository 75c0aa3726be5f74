// The title bar of an open smart pick project, 44 high: the project's name and, once a photo is marked or a
// pick has started, the filter drop-down; the window drag strip; with photos, the display-options flyout,
// the detection-settings button and the thumbnail-size slider centred over the bar; the session's action
// group (start, stop, re-run with a question, export); and the close button. It follows the controller's
// changes in place, so an open drop-down keeps its place while its counts change.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/window/window_chrome.h"
#include "smart_pick/data/sp_smart_pick_settings.h"
#include "smart_pick/page/detail/sp_title_bar_model.h"
#include "utils/app_clock.h"
#include "utils/detached_tasks.h"

class CustomSlider;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class SpDetailContext;
class SpProjectDetailController;
class TitleBar;

struct SpTitleBarDeps {
  WindowChrome chrome;  // its popRoute closes the page
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::shared_ptr<SpDetailContext> context;  // the page: where the session's messages go
  // The detection-settings dialog over `anchor` with the project's settings; none: the button does nothing.
  std::function<void(QWidget* anchor, const SpSmartPickSettings& current)> openDetectionSettings{};
  // The export dialog over `anchor`; none: the button does nothing.
  std::function<void(QWidget* anchor)> openExport{};
};

class APP_EXPORT SpProjectDetailTitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;
  static constexpr int kSliderWidth = 132;
  static constexpr int kSliderHeight = 20;
  static constexpr int kFilterBoxWidth = 100;

  SpProjectDetailTitleBar(SpProjectDetailController& controller, SpTitleBarDeps deps, QWidget* parent = nullptr);
  ~SpProjectDetailTitleBar() override;

  QLabel* nameLabel() const { return _name; }
  QWidget* filterRow() const { return _filterRow; }
  QComboBox* filterBox() const { return _filterBox; }
  QPushButton* displayButton() const { return _displayButton; }
  QPushButton* settingsButton() const { return _settingsButton; }
  CustomSlider* slider() const { return _slider; }
  QLabel* statusLabel() const { return _status; }
  // The button of that action; null while it is not offered.
  QPushButton* actionButton(SpTitleAction action) const;
  QWidget* closeButton() const;
  AppFlyoutController& flyout() { return _flyout; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* _buildLeading();
  QWidget* _buildTrailing();
  void _sync();
  void _syncFilterBox(const SpTitleBarModel& model);
  void _syncActions(const SpTitleBarModel& model);
  QPushButton* _addAction(SpTitleAction action, const QString& text, const char* styleName);
  void _placeSlider();
  void _elideName();
  void _openDisplayFlyout();
  void _onSettingsPressed();
  QCoro::Task<> _confirmReanalyze();

  SpProjectDetailController& _controller;
  SpTitleBarDeps _deps;
  AppFlyoutController _flyout;
  TitleBar* _bar = nullptr;
  QLabel* _name = nullptr;
  QWidget* _filterRow = nullptr;
  QComboBox* _filterBox = nullptr;
  QWidget* _tools = nullptr;
  QPushButton* _displayButton = nullptr;
  QPushButton* _settingsButton = nullptr;
  QWidget* _actions = nullptr;
  QHBoxLayout* _actionsLayout = nullptr;
  QLabel* _status = nullptr;
  std::vector<std::pair<SpTitleAction, QPushButton*>> _actionButtons;
  QString _actionsShown;  // the status text and actions the group was built for
  CustomSlider* _slider = nullptr;
  QPointer<QWidget> _flyoutBody;
  DetachedTasks _tasks;
};
