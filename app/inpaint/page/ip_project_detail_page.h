// The page of one open inpaint project: the title bar (name, "已修复 N/M", "导出", close), the photo list
// (the current photo framed green, repaired photos with a check), the mask canvas in the middle and the
// panel on the right (the brush size with its slider and the shortcut texts, "单张修复" and "批量修复"); an
// empty project shows the model check, the download prompt or the import box. The page is rebuilt from its
// state after every change and takes dropped photos and folders.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "inpaint/controller/ip_project_detail_state.h"
#include "inpaint/data/ip_project.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/decoded_image_cache.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"

class AppDatabase;
class AppTelemetry;
class DesktopImageDropTarget;
class EventBus;
class InpaintService;
class IpCanvasArea;
class IpEditorKeys;
class IpMaskCanvas;
class IpPhotoListItem;
class IpPhotoListThumbnails;
class PageKeyScope;
class PanelScrollBar;
class ProgressRing;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;
class ViewUtil;

struct IpProjectDetailPageDeps {
  AppDatabase& database;  // these outlive the page
  EventBus& events;
  InpaintService& service;
  AppTelemetry& telemetry;
  std::shared_ptr<ViewUtil> view;  // the info bars
  FilePickers pickers{};
  // The confirmation dialog (true: confirmed; none: the app's dialog) and the modal model download (true:
  // downloaded; none: no download).
  std::function<QCoro::Task<bool>(QString title, QString content)> confirm;
  std::function<QCoro::Task<bool>(QWidget* context, QString featureTitle, MissingModelFiles missing)> downloadModels;
  // Shows the export folder in the file manager: false when it could not (the page then says where it is).
  std::function<QCoro::Task<bool>(QString folder)> openFolder;
  std::function<void()> popRoute;  // leaves the page
  std::shared_ptr<AppClock> clock = systemAppClock();
  std::function<bool(const QWidget* view)> isTopmost;  // drops are taken only while true; none: always
  DecodedImageCache::Decode decodeThumbnail{};  // the photo list's decodes; none: on the shared thread pool
};

class APP_EXPORT IpProjectDetailPage : public QWidget, private IpDetailView {
  Q_OBJECT

 public:
  IpProjectDetailPage(IpProjectDetailPageDeps deps, IpProject project, QStringList initialImportPaths = {},
                      QWidget* parent = nullptr);
  ~IpProjectDetailPage() override;

  // Completes once the photos are read, the model is checked and the handed-over photos are imported.
  QCoro::Task<> started();

  IpProjectDetailState& state() { return *_state; }
  IpMaskCanvas* canvas() const { return _canvas; }
  IpCanvasArea* canvasArea() const { return _area; }
  QPushButton* exportButton() const { return _export; }
  QPushButton* singleButton() const { return _single; }
  QPushButton* batchButton() const { return _batch; }
  ProgressRing* singleSpinner() const { return _singleSpinner; }
  QWidget* brushSection() const { return _brushSection; }
  QPushButton* closeButton() const { return _close; }
  QLabel* repairedCount() const { return _count; }
  QLabel* brushLabel() const { return _brushLabel; }
  CustomSlider* brushSlider() const { return _slider; }
  QWidget* photoList() const { return _list; }
  QScrollArea* photoListScroll() const { return _listScroll; }
  PanelScrollBar* photoListScrollBar() const { return _listBar; }
  QWidget* emptyState() const { return _empty; }
  DesktopImageDropTarget* dropTarget() const { return _dropTarget; }
  AppFlyoutController& uploadFlyout() { return _uploadFlyout; }

 private:
  // IpDetailView
  bool isMounted() const override { return !_disposed; }
  qreal devicePixelRatio() const override { return devicePixelRatioF(); }
  void showInfoBar(Severity severity, const QString& title, const QString& content) override;
  std::function<void(int done, int total)> beginProgress(const QString& message) override;
  void endProgress() override;
  QCoro::Task<bool> confirm(QString title, QString content) override;
  QCoro::Task<bool> downloadModels(QString featureTitle, MissingModelFiles missing) override;
  QCoro::Task<> openFolder(QString folder) override;
  void stateChanged() override;
  void scrollPhotoListTo(int index) override;
  void popPage() override;
  void stopBrushRepeat() override;

  QWidget* buildTitleBar();
  QWidget* buildContent();
  QWidget* buildParamPanel();
  void rebuild();
  void rebuildPhotoList();
  CustomSliderConfig brushSliderConfig(std::optional<QSizeF> photo, double brushRatio);
  QPixmap decoratedThumbnail(int index) const;
  void queueThumbnailRequests();
  void requestThumbnailsInView();
  void thumbnailReady(const QString& path);
  void rebuildEmptyState();
  void run(QCoro::Task<> task);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showUploadMenu(QPoint globalPos);
  QCoro::Task<> importFolder();

  IpProjectDetailPageDeps _deps;
  std::unique_ptr<IpProjectDetailState> _state;
  std::unique_ptr<IpEditorKeys> _keys;
  std::unique_ptr<PageKeyScope> _keyScope;  // the editor's keys, whichever widget of the page has the focus
  bool _disposed = false;
  bool _rebuildQueued = false;
  QStackedWidget* _body = nullptr;
  DesktopImageDropTarget* _dropTarget = nullptr;
  QWidget* _loading = nullptr;
  QWidget* _content = nullptr;
  QWidget* _empty = nullptr;
  QVBoxLayout* _emptyLayout = nullptr;
  QWidget* _list = nullptr;
  QVBoxLayout* _listLayout = nullptr;
  QScrollArea* _listScroll = nullptr;
  PanelScrollBar* _listBar = nullptr;
  std::vector<IpPhotoListItem*> _listItems;  // by photo index
  bool _thumbnailRequestsQueued = false;
  QVariantAnimation* _listScrollAnimation = nullptr;
  int _hoveredPhoto = -1;  // the list item under the pointer, kept across rebuilds
  IpCanvasArea* _area = nullptr;
  IpMaskCanvas* _canvas = nullptr;
  QLabel* _title = nullptr;
  QLabel* _count = nullptr;
  QPushButton* _export = nullptr;
  QPushButton* _close = nullptr;
  QLabel* _brushLabel = nullptr;
  CustomSlider* _slider = nullptr;
  QWidget* _brushSection = nullptr;
  QPushButton* _single = nullptr;
  ProgressRing* _singleSpinner = nullptr;
  QGraphicsOpacityEffect* _brushDimming = nullptr;
  QPushButton* _batch = nullptr;
  IpPhotoListThumbnails* _thumbnails = nullptr;
  std::vector<QCoro::Task<>> _tasks;
  AppFlyoutController _uploadFlyout;
  QPoint _lastBoxTap;  // global, where the import box was last pressed
};
