// The export dialog of a picked project: the six mark kinds to tick (normal at first) with the count of
// photos they select, the companion files of the same name from a folder of their own, and "导出", which
// asks for the destination and hands the selection over. It recomputes after every change; "导出" needs
// photos and, with companions asked for, their folder. The run goes on after the dialog has closed.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "app_export.h"
#include "smart_pick/data/sp_project.h"
#include "utils/detached_tasks.h"

class QCheckBox;
class QLabel;
class QPushButton;

struct SpExportDialogDeps {
  std::vector<SpImage> images;  // the photos offered: the whole project
  std::function<QCoro::Task<>(std::vector<SpImage> photos, QString destination, bool companions,
                              std::optional<QString> companionFolder)>
      onExport;
  std::function<QString()> chooseFolder;  // the system's folder dialog; empty: cancelled
};

class APP_EXPORT SpExportPhotosDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 440;
  static constexpr int kMaxHeight = 620;

  explicit SpExportPhotosDialog(SpExportDialogDeps deps, QWidget* parent = nullptr);

  QCheckBox* kindBox(SpExportMarkKind kind) const { return _kinds[static_cast<std::size_t>(kind)]; }
  QLabel* countLabel() const { return _count; }
  QCheckBox* companionBox() const { return _companions; }
  QWidget* companionRow() const { return _folderRow; }
  QLabel* companionFolderField() const { return _folderField; }
  QPushButton* chooseButton() const { return _choose; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* exportButton() const { return _export; }

 private:
  void _sync();
  void _onExport();

  SpExportDialogDeps _deps;
  std::set<SpExportMarkKind> _selected{SpExportMarkKind::normal};
  bool _withCompanions = false;
  std::optional<QString> _companionFolder;
  std::array<QCheckBox*, 6> _kinds{};
  QLabel* _count = nullptr;
  QCheckBox* _companions = nullptr;
  QWidget* _folderRow = nullptr;
  QLabel* _folderField = nullptr;
  QPushButton* _choose = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _export = nullptr;
  DetachedTasks _runs;
};

// Shows the dialog modally over the window of `context`; returns at once.
APP_EXPORT void showSpExportPhotosDialog(QWidget* context, SpExportDialogDeps deps);
