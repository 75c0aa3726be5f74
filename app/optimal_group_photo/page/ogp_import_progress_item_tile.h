// One photo's row in the import dialog: its file name, the hint with a steady counter box, the status and a
// thin progress bar (red once failed). Progress arrives many times a second per photo, so a row is made once
// and then only its texts, colours and bar change.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "optimal_group_photo/controller/ogp_import_progress_controller.h"

class QLabel;
class QProgressBar;

class OgpImportProgressItemTile : public QWidget {
  Q_OBJECT

 public:
  explicit OgpImportProgressItemTile(const OgpImportImageItem& item, QWidget* parent = nullptr);

  void setItem(const OgpImportImageItem& item);

 private:
  QLabel* _name = nullptr;
  QWidget* _hint = nullptr;
  QLabel* _hintBefore = nullptr;
  QLabel* _hintCounter = nullptr;
  QLabel* _hintAfter = nullptr;
  QLabel* _status = nullptr;
  QProgressBar* _bar = nullptr;
  std::optional<QColor> _barFill;
};
