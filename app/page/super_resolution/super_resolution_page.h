// The enlargement dialog: on the left the photos (dropped from the desktop or imported), or while there are
// none the model check, the first-use download or the import box; on the right the scale, the result
// folder and the run (start, progress, "查看结果"). It checks its models on entry, loads the model in the
// background, runs one enlargement at a time and releases the model when it goes.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "page/component/model_download/single_model_page_parts.h"
#include "page/component/model_download/single_model_page_services.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class AppTelemetry;
class DetachedTasks;
class ModelDownloadService;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QStackedWidget;
class SingleModelEngine;
class SingleModelImports;
enum class SingleModelImportKind;
class SingleModelReadiness;
class SuperResolutionPhotoGrid;
class SuperResolutionRun;
class SuperResolutionService;
class ViewUtil;

struct SuperResolutionPageDeps {
  SingleModelPageServices services;
  // Shows the result folder, true when the file manager showed it; empty: the system's file manager.
  std::function<QCoro::Task<bool>(QString folder)> openFolder;
};

class APP_EXPORT SuperResolutionPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSidePanelWidth = 300;

  explicit SuperResolutionPage(SuperResolutionPageDeps deps, QWidget* parent = nullptr);
  // Stops the run and its photo in work in the engine, and releases the model without waiting.
  ~SuperResolutionPage() override;

  // Completes once the entry check has answered.
  QCoro::Task<> started();

  const QStringList& photos() const { return _photos; }
  int scale() const { return _scale; }
  const std::optional<QString>& destination() const { return _destination; }
  const SuperResolutionRun& run() const { return *_run; }
  const SingleModelReadiness& readiness() const { return *_readiness; }

  QWidget* emptyArea() const { return _emptyArea; }
  SuperResolutionPhotoGrid* grid() const { return _grid; }
  QLabel* countLabel() const { return _count; }
  QPushButton* closeButton() const { return _close; }
  QRadioButton* scaleButton(int scale) const;
  QPushButton* destinationField() const { return _destinationField; }
  QPushButton* destinationButton() const { return _destinationButton; }
  QPushButton* startButton() const { return _start; }
  QProgressBar* progressBar() const { return _bar; }
  QLabel* progressLabel() const { return _progressText; }
  QPushButton* resultButton() const { return _result; }

  // Asks first while a run is in work, then closes the dialog that holds the page.
  QCoro::Task<> requestClose();

 private:
  QWidget* _buildLeft();
  QWidget* _buildSidePanel();
  void _redraw();
  void _rebuildEmptyArea();
  void _keep(QCoro::Task<> task);
  void _notify(InfoBarSeverity severity, const QString& title, const QString& text);

  // The folder the user chose; none when cancelled, empty or the page went meanwhile.
  QCoro::Task<std::optional<QString>> _askFolder();
  QCoro::Task<> _selectDestination();
  QCoro::Task<> _startRun();
  // Found photos: a folder replaces the list; picked files join it, dropped ones only when not yet listed.
  void _accept(const QStringList& paths, SingleModelImportKind kind);
  void _remove(const QString& path);

  SuperResolutionPageDeps _deps;
  std::unique_ptr<SuperResolutionService> _service;
  std::unique_ptr<SingleModelReadiness> _readiness;
  std::unique_ptr<SingleModelImports> _imports;
  std::unique_ptr<SuperResolutionRun> _run;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SingleModelPageTasks _tasks;
  std::optional<QCoro::Task<>> _entry;

  QStringList _photos;
  int _scale = 2;
  std::optional<QString> _destination;

  QLabel* _count = nullptr;
  QStackedWidget* _leftStack = nullptr;
  QWidget* _emptyHolder = nullptr;
  QWidget* _emptyArea = nullptr;
  QScrollArea* _gridScroll = nullptr;
  SuperResolutionPhotoGrid* _grid = nullptr;
  QPushButton* _close = nullptr;
  QRadioButton* _scale2 = nullptr;
  QRadioButton* _scale4 = nullptr;
  QPushButton* _destinationField = nullptr;
  QPushButton* _destinationButton = nullptr;
  QStackedWidget* _runStack = nullptr;
  QPushButton* _start = nullptr;
  QProgressBar* _bar = nullptr;
  QLabel* _progressText = nullptr;
  QPushButton* _result = nullptr;
};

// Opens the page as a modal dialog of 80 % of the window of `context` (not closed by a click beside it,
// closed by Escape); nullptr without a context.
APP_EXPORT QPointer<SuperResolutionPage> openSuperResolutionDialog(QWidget* context, SuperResolutionPageDeps deps);
