// The retouch project page: the title bar with the edited count, the import prompt or the live preview,
// the three adjustment panels and the panel toolbar, and the page's keys (undo, redo, select all and the
// hold-to-compare backslash). It shows the page state and hands every gesture to it.
#pragma once

#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "portrait_retouch/page/pr_started_work.h"
#include "utils/app_clock.h"

class EventBus;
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
class QLabel;
class QStackedWidget;

class APP_EXPORT PrProjectDetailPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTitleHeight = 42;
  static constexpr int kPanelWidth = 280;

  PrProjectDetailPage(PrPageState& state, PrPreviewPipeline& pipeline, EventBus& bus,
                      std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);

  PrAdjustSideToolbar* sideToolbar() const { return _toolbar; }
  QWidget* importPrompt() const { return _importPrompt; }
  QWidget* shownPanel() const;
  PrPreviewPane* previewPane() const { return _previewPane; }
  PrPhotoListView* photoList() const { return _photoList; }
  QString editedCountText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  QWidget* _buildTitleBar();
  QWidget* _buildCentre();
  QWidget* _buildPanels(EventBus& bus, std::shared_ptr<AppClock> clock);
  void _refresh();
  bool _handleShortcut(const QKeyEvent& event);
  bool _handleCompareKey(const QKeyEvent& event);
  void _showImportMenu(QPoint at);
  PrPhotoListActions _photoListActions();
  void _refreshPhotoList();
  QCoro::Task<> _reveal(QString path);

  PrPageState& _state;
  EventBus& _bus;
  QLabel* _editedCount = nullptr;
  QStackedWidget* _centre = nullptr;
  QWidget* _importPrompt = nullptr;
  PrPreviewPipeline& _pipeline;
  PrStartedWork _work;
  std::unique_ptr<ViewUtil> _view;
  PrPreviewPane* _previewPane = nullptr;
  PrPhotoListView* _photoList = nullptr;
  QStackedWidget* _panels = nullptr;
  PrColorAdjustView* _colorPanel = nullptr;
  PrAdjustView* _portraitPanel = nullptr;
  PrCropToolView* _cropPanel = nullptr;
  PrAdjustSideToolbar* _toolbar = nullptr;
  int _shownPanel = -1;
};
