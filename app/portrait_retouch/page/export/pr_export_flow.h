// The retouch page's export gestures: the "导出" menu, the local export's dialog and the export into a
// client-selection project, each with the progress dialog, and what follows a finished export (the folder
// opened, or the project made and its page opened). The exports run on the page state.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

#include "app_export.h"
#include "portrait_retouch/page/export/pr_export_dialog.h"
#include "utils/app_clock.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class EventBus;
class PickProjectHandoff;
class PrPageState;
class QMenu;
class QWidget;

struct PrExportFlowDeps {
  PrPageState& state;
  EventBus& events;
  std::shared_ptr<AppClock> clock;
  QWidget* host = nullptr;  // the page: dialogs open over its window, info bars while it is shown
  FilePickers::PickFolder pickFolder{};
  // Shows the export folder: false when it could not, and the flow then says where the photos are.
  std::function<QCoro::Task<bool>(QString folder)> openFolder{};
  PickProjectHandoff* pickProjects = nullptr;  // none: the menu offers the local export only
  std::function<void(const InfoBarOptions& options)> infoBar{};
};

class APP_EXPORT PrExportFlow final : public QObject {
  Q_OBJECT

 public:
  static constexpr int kOpenProjectDelayMs = 700;
  static constexpr const char* kSubFolderName = "初修结果";

  // A child of the page: an export that outlives it finishes without its follow-up steps.
  explicit PrExportFlow(PrExportFlowDeps deps);

  // The menu below the export button, centred on it; the menu shown, until it closes.
  QMenu* showExportMenu(QWidget* anchor);
  void showExportDialog();
  void showExportToPickProjectDialog();

 private:
  PrExportCounts _counts() const;
  void _warn(const QString& title, const QString& content) const;
  bool _scopeHasPhotos(PrExportScope scope) const;
  void _tryPickProjectExport(QWidget* dialog, const QString& typedName, const PrExportChoice& choice);
  // Runs the export with the progress dialog; true when it ran to its end.
  static QCoro::Task<bool> _runWithProgress(PrPageState& state, EventBus& events, std::shared_ptr<AppClock> clock,
                                            QPointer<QWidget> host, PrExportChoice choice);
  QCoro::Task<> _startExport(PrExportChoice choice);
  QCoro::Task<> _startExportToPickProject(PrExportChoice choice, QString name);

  PrExportFlowDeps _deps;
  QPointer<QWidget> _host;
};
