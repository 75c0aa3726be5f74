// The retouch project page: the title bar with the edited count, export and close, the import prompt or the
// live preview (both taking dropped photos and folders), the three adjustment panels and the panel toolbar,
// and the page's keys (undo, redo, select all and the hold-to-compare backslash). It shows the page state
// and hands every gesture to it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "portrait_retouch/page/list/pr_thumbnail_cache.h"
#include "portrait_retouch/page/pr_started_work.h"
#include "page/component/common/info_bar_entry.h"
#include "page/component/common/overlay_view_util.h"
#include "page/component/window/window_chrome.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class EventBus;
class PickProjectHandoff;
class PrExportFlow;
class PrAdjustSideToolbar;
class PrAdjustView;
class PrColorAdjustView;
class PrCropToolView;
class PrPageState;
class PrPhotoListView;
class PrPreviewPane;
struct PrPhotoListActions;
class ViewUtil;
class PrPreviewPipeline;
class PrPreviewWidget;
class DesktopImageDropTarget;
class PrPageTitleBar;
class QPushButton;
class QStackedWidget;

// What the page needs of the window it is shown in and of the app around it.
struct PrPageShell {
  WindowChrome chrome;  // the title bar's move strip; its popRoute closes the page
  // Whether the page is the one on top, for desktop drops; none: always.
  std::function<bool(const QWidget* view)> isTopmost;
  // The export's folder chooser and file manager (false: the folder was not shown); none: the system's.
  FilePickers::PickFolder pickFolder{};
  std::function<QCoro::Task<bool>(QString folder)> openFolder{};
  PickProjectHandoff* pickProjects = nullptr;  // none: no export into a client-selection project
  // The preview a camera RAW file embeds, for the photo list; none: a RAW photo's cell stays empty until
  // the photo has a thumbnail.
  PrEmbeddedJpegExtract extractEmbeddedJpeg;
};

class APP_EXPORT PrProjectDetailPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleHeight = 42;
  static constexpr int kPanelWidth = 280;

  PrProjectDetailPage(PrPageState& state, PrPreviewPipeline& pipeline, EventBus& bus,
                      std::shared_ptr<AppClock> clock = systemAppClock(), PrPageShell shell = {},
                      QWidget* parent = nullptr);

  PrAdjustSideToolbar* sideToolbar() const { return _toolbar; }
  QWidget* importPrompt() const { return _importPrompt; }
  QWidget* shownPanel() const;
  PrPreviewPane* previewPane() const { return _previewPane; }
  PrPhotoListView* photoList() const { return _photoList; }
  QString editedCountText() const;
  PrPageTitleBar* titleBar() const { return _titleBar; }
  DesktopImageDropTarget* dropTarget() const { return _dropTarget; }
  PrExportFlow* exportFlow() const { return _exportFlow; }
  QPushButton* savePresetButton() const { return _savePresetButton; }
  QPushButton* syncButton() const { return _syncButton; }

  // The close button: while an export runs it asks first and stops the export; then the page closes.
  QCoro::Task<> closePage();

 Q_SIGNALS:
  // "导出" was clicked; the export menu opens below the title bar's export button.
  void exportRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QWidget* _buildTitleBar(WindowChrome chrome);
  QWidget* _buildCentre();
  QWidget* _buildPanels(EventBus& bus, std::shared_ptr<AppClock> clock);
  void _refresh();
  bool _handleShortcut(const QKeyEvent& event);
  bool _handleCompareKey(const QKeyEvent& event);
  void _showImportMenu(QPoint at);
  PrPhotoListActions _photoListActions();
  void _refreshPhotoList();
  QCoro::Task<> _reveal(QString path);
  QWidget* _buildFooter();
  void _showSyncDialog();
  using PrInfo = std::function<void(InfoBarSeverity, const QString& title, const QString& content)>;
  void _showSavePresetDialog();
  QCoro::Task<bool> _savePreset(QString name, PrInfo info);
  void _watchBodyNotice();

  PrPageState& _state;
  EventBus& _bus;
  PrPageShell _shell;
  PrPageTitleBar* _titleBar = nullptr;
  DesktopImageDropTarget* _dropTarget = nullptr;
  QStackedWidget* _centre = nullptr;
  QWidget* _importPrompt = nullptr;
  PrPreviewPipeline& _pipeline;
  PrStartedWork _work;
  std::unique_ptr<OverlayViewUtil> _view;
  // The body notice of the photo on show, closed when another photo is shown.
  QPointer<InfoBarEntry> _bodyNoticeBar;
  PrPreviewPane* _previewPane = nullptr;
  PrPhotoListView* _photoList = nullptr;
  QStackedWidget* _panels = nullptr;
  PrColorAdjustView* _colorPanel = nullptr;
  PrAdjustView* _portraitPanel = nullptr;
  PrCropToolView* _cropPanel = nullptr;
  PrAdjustSideToolbar* _toolbar = nullptr;
  PrExportFlow* _exportFlow = nullptr;
  QWidget* _footer = nullptr;
  QPushButton* _savePresetButton = nullptr;
  QPushButton* _syncButton = nullptr;
  int _shownPanel = -1;
};
