// The images-to-PDF tool's list, page settings, order and export: one PDF of all images, or one each.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "photo_tools/controller/pt_pdf_sort.h"
#include "photo_tools/controller/pt_run_keeper.h"
#include "photo_tools/controller/pt_tool_env.h"
#include "photo_tools/service/pt_engine_calls.h"

class APP_EXPORT ImageToPdfToolController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  ImageToPdfToolController(PtToolEnv env, PtPdfExportCall exportPdf,
                           PtFileStatusReader readStatus = ptReadFileStatus);

  const QStringList& files() const { return _files; }
  const QStringList& importOrder() const { return _importOrder; }
  int paper() const { return _paper; }
  int orientation() const { return _orientation; }
  int margin() const { return _margin; }
  bool mergeExport() const { return _mergeExport; }
  int sortKey() const { return _sortKey; }
  bool sortAscending() const { return _sortAscending; }
  bool exporting() const { return _exporting; }
  double progress() const { return _progress; }
  const QString& statusText() const { return _statusText; }

  // Appends the accepted files not yet listed, at the end; notifies once, also when none was added.
  void addFiles(const QStringList& paths);
  void removeAt(int index);
  void clearAll();
  void setPaper(int paper);
  void setOrientation(int orientation);
  void setMargin(int margin);
  void setMergeExport(bool merge);
  void setSortKey(int key);
  void setSortAscending(bool ascending);
  void applySort();
  QCoro::Task<> pickImages();
  QCoro::Task<> runExport();

  // The PDF path for a chosen save path: ".pdf" appended unless it already ends so, in any case.
  static QString withPdfExtension(const QString& path);

  // Released while a run goes on (its dialog closed by Escape), it stays until the run has ended.
  void release(std::unique_ptr<RegisteredController> self) override { _keeper.keep(std::move(self), _exporting); }

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<std::optional<QString>> chooseOutput();
  void onProgress(const bridge::ClusterProgress& item);
  PtPdfProgress progressSink();
  // Enters exporting and records the start; answers the start time.
  qint64 startExport();
  void exportSucceeded(qint64 startedMs);
  void exportFailed(qint64 startedMs, const QString& error);
  bool setChoice(int& field, int value, int last);

  PtRunKeeper _keeper;
  PtToolEnv _env;
  PtPdfExportCall _exportPdf;
  PtFileStatusReader _readStatus;
  QStringList _files;
  QStringList _importOrder;
  int _paper = 0;
  int _orientation = 0;
  int _margin = 0;
  bool _mergeExport = true;
  int _sortKey = 0;
  bool _sortAscending = true;
  bool _exporting = false;
  double _progress = 0;
  QString _statusText;
};
