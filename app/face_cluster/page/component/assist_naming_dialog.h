// "协助命名": the exchange workbook through which someone outside the app names a project's persons. The
// export writes one row per confirmed person with its avatar; the import renames the persons from the names
// typed in, and when none of the workbook's person ids exists any more (the project was clustered again) it
// names them by matching the embedded avatars to the persons' faces instead. Export and import each run to
// their end when the dialog is closed meanwhile; only their screen updates stop.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/content_dialog.h"
#include "utils/file_pickers.h"

class AppClock;
class AppDatabase;
class EventBus;
class FcExportBackend;
class FcProjectDetailController;
class ProgressRing;
class QLabel;
class QProgressBar;
class QPushButton;
class ViewUtil;

struct FcAssistNamingDeps {
  AppDatabase* database = nullptr;  // required, outlives every export and import
  ViewUtil* view = nullptr;         // required, likewise
  EventBus* events = nullptr;       // required, likewise
  std::shared_ptr<AppClock> clock;  // required
  // Cuts the avatars; required.
  std::shared_ptr<FcExportBackend> avatars;
  // The workbook's save and open choosers (pickSavePath, pickOpenFile); empty members: the system's.
  FilePickers pickers;
  // The project's detail controller (registered under its tag); null when the page has gone.
  std::function<FcProjectDetailController*(std::int64_t projectId)> findDetailController;
};

class APP_EXPORT AssistNamingDialog : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 420;
  static constexpr std::uint32_t kAvatarSize = 512;

  AssistNamingDialog(std::int64_t projectId, FcAssistNamingDeps deps, QWidget* parent = nullptr);
  ~AssistNamingDialog() override;

  // The two buttons' operations; each completes when its run has ended.
  QCoro::Task<> exportExcel();
  QCoro::Task<> importExcel();

  std::int64_t projectId() const { return _projectId; }
  bool isExporting() const { return _exporting; }
  bool isImporting() const { return _importing; }
  double exportProgress() const { return _exportProgress; }
  QString exportStage() const { return _exportStage; }
  // The line under the progress bar while exporting.
  QString exportProgressText() const;
  // Still shown: not closed and not gone.
  bool isMounted() const;
  void closeDialog();

  QPushButton* exportButton() const { return _exportButton; }
  QPushButton* importButton() const { return _importButton; }
  QPushButton* cancelButton() const { return _cancelButton; }
  QProgressBar* exportBar() const { return _exportBar; }
  QLabel* exportStageLabel() const { return _exportStageLabel; }

  // Ignored once the dialog is no longer mounted; the fraction is kept within 0..1.
  void setExportProgress(const QString& stage, double fraction);
  void setExporting(bool exporting);
  void setImporting(bool importing);

  struct Shared;

 private:
  std::unique_ptr<QWidget> _buildExportSection();
  std::unique_ptr<QWidget> _buildImportSection();
  void _refresh();

  std::int64_t _projectId;
  std::shared_ptr<Shared> _shared;
  bool _exporting = false;
  bool _importing = false;
  double _exportProgress = 0;
  QString _exportStage;
  QPushButton* _exportButton = nullptr;
  ProgressRing* _exportRing = nullptr;
  QProgressBar* _exportBar = nullptr;
  QLabel* _exportStageLabel = nullptr;
  QPushButton* _importButton = nullptr;
  ProgressRing* _importRing = nullptr;
  QPushButton* _cancelButton = nullptr;
};

// Opens the dialog for the project over the window of `context` (an 80 % black barrier); null without one.
APP_EXPORT AssistNamingDialog* showAssistNamingDialog(QWidget* context, std::int64_t projectId,
                                                      FcAssistNamingDeps deps);
