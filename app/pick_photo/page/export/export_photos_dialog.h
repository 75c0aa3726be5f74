// The dialog that copies the pick's photos into a folder the photographer chooses: the selected photos in
// tick mode (ExportPhotosDialog), or those meeting the dialog's own star and flag condition in star mode
// (StarExportDialog); the pre-retouched version or the unretouched file, and on request the RAW file of the
// same name from a RAW folder. It follows the controller while it is open.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <vector>

#include "app_export.h"
#include "pick_photo/page/export/pp_export_dialog_parts.h"
#include "pick_photo/page/export/pp_export_runs.h"

class PickPhotoController;
struct LocalPhoto;

class APP_EXPORT ExportPhotosDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 440;
  static constexpr int kMaxHeight = 550;

  ExportPhotosDialog(PickPhotoController& controller, PpExportServices services, QWidget* parent = nullptr);

  bool exportRaw() const { return _exportRaw; }
  bool useRetouched() const { return _useRetouched; }
  const QString& rawFolder() const { return _rawFolder; }

 protected:
  ExportPhotosDialog(PickPhotoController& controller, PpExportServices services, bool starMode, QWidget* parent);

 private:
  void _rebuild();
  QWidget* _buildBody();
  QWidget* _buildOptions();
  std::vector<LocalPhoto*> _exported() const;
  QCoro::Task<> _chooseRawFolder();
  QCoro::Task<> _export();

  QPointer<PickPhotoController> _controller;
  PpExportServices _services;
  bool _starMode;
  PpStarExportCondition _condition;
  bool _exportRaw = false;
  bool _useRetouched = true;
  QString _rawFolder;
  QWidget* _body = nullptr;
};

class APP_EXPORT StarExportDialog : public ExportPhotosDialog {
  Q_OBJECT

 public:
  StarExportDialog(PickPhotoController& controller, PpExportServices services, QWidget* parent = nullptr)
      : ExportPhotosDialog(controller, std::move(services), true, parent) {}
};

// Shows the dialog over the context's window; completes when it has closed.
APP_EXPORT QCoro::Task<> showExportPhotosDialog(QWidget* context, PickPhotoController& controller,
                                                PpExportServices services);
APP_EXPORT QCoro::Task<> showStarExportDialog(QWidget* context, PickPhotoController& controller,
                                              PpExportServices services);
