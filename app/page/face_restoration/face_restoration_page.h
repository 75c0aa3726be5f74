// The face restoration page: the title bar (export, close), on the left the photos (dropped from the desktop
// or imported) as a column of thumbnails beside the live preview of the selected one, or while there are
// none the model check, the first-use download or the import box; on the right the fidelity and the two
// options. It checks its models on entry (face parsing too while pasting by face shape), loads them in the
// background, exports restored copies into "超清结果" of a chosen folder and releases the model when it goes.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/model_download/single_model_page_parts.h"
#include "page/component/model_download/single_model_page_services.h"
#include "page/face_restoration/face_restoration_preview.h"
#include "utils/app_clock.h"
#include "utils/drop_import_paths.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class AppTelemetry;
class CustomSlider;
class DetachedTasks;
class FaceRestorationPreviewPanel;
class FaceRestorationRun;
class FaceRestorationService;
class ModelDownloadService;
class QCheckBox;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SingleModelEngine;
class SingleModelPhotoCell;
class SingleModelImports;
enum class SingleModelImportKind;
class SingleModelReadiness;

struct FaceRestorationPageDeps {
  SingleModelPageServices services;
  // A photo's pixel size; empty: read from its header by the engine.
  std::function<QCoro::Task<QSize>(QString path)> readPixelSize;
  std::function<void(const QString& file)> revealFile;  // empty: shown in the file manager
  std::function<void()> leave;                          // takes the page off the navigator
};

class APP_EXPORT FaceRestorationPage final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSidePanelWidth = 300;
  static constexpr int kThumbnailSide = 80;

  explicit FaceRestorationPage(FaceRestorationPageDeps deps, QWidget* parent = nullptr);
  // Stops the export after its photo in work and releases the model without waiting.
  ~FaceRestorationPage() override;

  // Completes once the entry check has answered.
  QCoro::Task<> started();
  // Asks first while an export is in work, then leaves.
  QCoro::Task<> requestClose();

  const QStringList& photos() const { return _photos; }
  int selectedIndex() const { return _selected; }
  const FaceRestorationOptions& options() const { return _options; }
  const FaceRestorationRun& run() const { return *_run; }
  const SingleModelReadiness& readiness() const { return *_readiness; }
  const FaceRestorationPreview& preview() const { return *_preview; }

  QWidget* emptyArea() const { return _emptyArea; }
  QList<SingleModelPhotoCell*> thumbnails() const;
  QPushButton* addButton() const { return _add; }
  QPushButton* exportButton() const { return _export; }
  QPushButton* closeButton() const { return _close; }
  CustomSlider* fidelitySlider() const { return _fidelity; }
  QCheckBox* centreFaceBox() const { return _centreFace; }
  QCheckBox* pasteByShapeBox() const { return _pasteByShape; }
  FaceRestorationPreviewPanel* previewPanel() const { return _panel; }

 private:
  QString _downloadKey() const;
  std::optional<QString> _selectedPath() const;
  QWidget* _buildTitleBar();
  QWidget* _buildLeft();
  QWidget* _buildSidePanel();
  QCheckBox* _option(const QString& title, const QString& description, QVBoxLayout* column, QWidget* panel);
  void _redraw();
  void _rebuildEmptyArea();
  void _rebuildThumbnails();
  void _keep(QCoro::Task<> task);
  void _notify(InfoBarSeverity severity, const QString& title, const QString& text);

  void _accept(const QStringList& paths, SingleModelImportKind kind);
  void _appendNew(const QStringList& paths);
  void _replaceAll(const QStringList& paths);
  void _select(int index);
  void _remove(const QString& path);
  QCoro::Task<> _setPasteByShape(bool on);
  QCoro::Task<> _startExport();

  FaceRestorationPageDeps _deps;
  std::unique_ptr<FaceRestorationService> _service;
  std::unique_ptr<SingleModelReadiness> _readiness;
  std::unique_ptr<FaceRestorationPreview> _preview;
  std::unique_ptr<SingleModelImports> _imports;
  std::unique_ptr<FaceRestorationRun> _run;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  SingleModelPageTasks _tasks;
  std::optional<QCoro::Task<>> _entry;
  bool _overlayHeld = false;

  QStringList _photos;
  int _selected = 0;
  FaceRestorationOptions _options;

  QPushButton* _export = nullptr;
  QPushButton* _close = nullptr;
  QStackedWidget* _leftStack = nullptr;
  QWidget* _emptyHolder = nullptr;
  QWidget* _emptyArea = nullptr;
  QWidget* _content = nullptr;
  QScrollArea* _thumbScroll = nullptr;
  QWidget* _thumbColumn = nullptr;
  QVBoxLayout* _thumbLayout = nullptr;
  QPushButton* _add = nullptr;
  FaceRestorationPreviewPanel* _panel = nullptr;
  CustomSlider* _fidelity = nullptr;
  QCheckBox* _centreFace = nullptr;
  QCheckBox* _pasteByShape = nullptr;
};
