// The 44-pixel bar at the top of the pick page, also the frameless window's drag area: the project's name,
// the list condition (tick mode) or the star filter button (star mode), the thumbnail-size slider centred
// over the bar, the pre-retouch progress, sharing through the built-in server, the slide show, the display
// options, the exports once the pick is confirmed, and the page's close button. It shows the controller and
// the server as they are on each of their change notices.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>

#include "app_export.h"
#include "page/component/window/window_chrome.h"
#include "pick_photo/page/export/pp_export_runs.h"

class AppFlyoutController;
class CustomSlider;
class PickListDisplayFlyoutBody;
class PickPhotoController;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class Server;

// What the bar opens elsewhere; each may be left empty while its screen is not available.
struct PickPhotoTitleBarHooks {
  // The remote pick switch dialog; completes when it has closed.
  std::function<QCoro::Task<>(QWidget* context)> showRemotePickServerDialog;
  std::function<void(QWidget* context, std::int64_t projectId)> showPickRemoteQrDialog;
  std::function<void(QWidget* context, std::int64_t projectId)> showPickDeliveryDialog;
};

struct PickPhotoTitleBarDeps {
  QPointer<Server> server;  // none: no sharing
  WindowChrome chrome;      // the window the bar drags
  PpExportServices exports;
  // Asks before a list export; none: the app's confirmation dialog.
  std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
  PickPhotoTitleBarHooks hooks;
};

class APP_EXPORT PickPhotoTitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;
  static constexpr int kSliderWidth = 132;
  static constexpr int kCloseWidth = 60;

  PickPhotoTitleBar(PickPhotoController& controller, PickPhotoTitleBarDeps deps, std::function<void()> playSlideShow,
                    std::function<void()> close, QWidget* parent = nullptr);
  ~PickPhotoTitleBar() override;

  // Everything from the controller and the server as they are now.
  void rebuild();
  CustomSlider* slider() const { return _slider; }
  AppFlyoutController& displayFlyout() const { return *_displayFlyout; }
  AppFlyoutController& shareFlyout() const { return *_shareFlyout; }

  // The list exports of tick mode.
  QCoro::Task<> exportTxt();
  QCoro::Task<> exportExcel();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _build();
  QWidget* _buildModeControl();
  QWidget* _buildExportGroup();
  void _placeSlider();
  void _openDisplayOptions();
  void _openShareMenu();
  QCoro::Task<> _share(bool delivery);
  QCoro::Task<> _exportList(QString title, QString content, QString extension, PpExportFileBytes bytes);

  QPointer<PickPhotoController> _controller;
  PickPhotoTitleBarDeps _deps;
  std::function<void()> _playSlideShow;
  std::function<void()> _close;
  std::unique_ptr<AppFlyoutController> _displayFlyout;
  std::unique_ptr<AppFlyoutController> _shareFlyout;
  QPointer<PickListDisplayFlyoutBody> _displayBody;
  QLabel* _name = nullptr;
  QHBoxLayout* _modeSlot = nullptr;
  QWidget* _mode = nullptr;
  QWidget* _retouch = nullptr;
  QLabel* _retouchText = nullptr;
  QWidget* _shareGroup = nullptr;
  QToolButton* _shareButton = nullptr;
  QToolButton* _displayButton = nullptr;
  QHBoxLayout* _exportSlot = nullptr;
  QWidget* _exports = nullptr;
  CustomSlider* _slider = nullptr;
};
