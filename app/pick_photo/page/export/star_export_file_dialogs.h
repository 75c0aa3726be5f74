// The star mode's list exports: a workbook (StarExportExcelDialog) or a text file of names
// (StarExportTxtDialog) of the photos meeting the dialog's own star and flag condition, written where the
// photographer chooses.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "pick_photo/page/export/pp_export_dialog_parts.h"
#include "pick_photo/page/export/pp_export_runs.h"

class PickPhotoController;

class APP_EXPORT PpStarExportFileDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 420;
  static constexpr int kMaxHeight = 400;
  enum class Kind { Excel, Txt };

  PpStarExportFileDialog(Kind kind, PickPhotoController& controller, PpExportServices services, QWidget* parent = nullptr);

  const PpStarExportCondition& condition() const { return _condition; }

 private:
  void _rebuild();
  QCoro::Task<> _export();

  Kind _kind;
  QPointer<PickPhotoController> _controller;
  PpExportServices _services;
  PpStarExportCondition _condition;
  QWidget* _body = nullptr;
};

class APP_EXPORT StarExportExcelDialog : public PpStarExportFileDialog {
  Q_OBJECT

 public:
  StarExportExcelDialog(PickPhotoController& controller, PpExportServices services, QWidget* parent = nullptr)
      : PpStarExportFileDialog(Kind::Excel, controller, std::move(services), parent) {}
};

class APP_EXPORT StarExportTxtDialog : public PpStarExportFileDialog {
  Q_OBJECT

 public:
  StarExportTxtDialog(PickPhotoController& controller, PpExportServices services, QWidget* parent = nullptr)
      : PpStarExportFileDialog(Kind::Txt, controller, std::move(services), parent) {}
};

// Shows the dialog over the context's window; completes when it has closed.
APP_EXPORT QCoro::Task<> showStarExportExcelDialog(QWidget* context, PickPhotoController& controller,
                                                   PpExportServices services);
APP_EXPORT QCoro::Task<> showStarExportTxtDialog(QWidget* context, PickPhotoController& controller,
                                                 PpExportServices services);
