// The EXIF viewer: one chosen photo's tags with their Chinese descriptions in a table, copied to the
// clipboard as text. It only reads, keeps its state itself and forgets it when closed.
#pragma once

#include <QFrame>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "photo_tools/data/pt_exif_text.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class QStackedWidget;
class QTableView;
class PtExifTableModel;

class APP_EXPORT ExifViewerDialog : public QFrame {
  Q_OBJECT

 public:
  ExifViewerDialog(ViewUtil& viewUtil, FilePickers pickers, QWidget* parent = nullptr);
  ~ExifViewerDialog() override;

  QSize sizeHint() const override;

  const std::optional<QString>& path() const { return _path; }
  const std::optional<QString>& error() const { return _error; }
  const PtExifEntries& entries() const { return _entries; }
  bool loading() const { return _loading; }

  QPushButton* closeButton() const { return _header.close; }
  QPushButton* repickButton() const { return _repick; }
  QPushButton* addBox() const { return _add; }
  QPushButton* copyButton() const { return _copy; }
  QLabel* banner() const { return _banner; }
  QLabel* emptyTableText() const { return _emptyText; }
  QLabel* countLabel() const { return _countLabel; }
  QTableView* table() const { return _table; }

  // Reads the photo's tags; the dialog's own chooser hands its choice here.
  QCoro::Task<> load(QString path);

 private:
  QWidget* buildEmpty();
  QWidget* buildWithImage();
  QCoro::Task<> pickAndLoad();
  void copyExif();
  void refresh();

  ViewUtil& _viewUtil;
  FilePickers _pickers;
  DetachedTasks _tasks;
  std::optional<QString> _path;
  std::optional<QString> _error;
  PtExifEntries _entries;
  bool _loading = false;
  PtDialogHeader _header;
  QPushButton* _repick = nullptr;
  QStackedWidget* _content = nullptr;
  QPushButton* _add = nullptr;
  QLabel* _fileName = nullptr;
  QLabel* _filePath = nullptr;
  QPushButton* _copy = nullptr;
  QLabel* _banner = nullptr;
  QStackedWidget* _tableStack = nullptr;
  QLabel* _emptyText = nullptr;
  QLabel* _countLabel = nullptr;
  QTableView* _table = nullptr;
  PtExifTableModel* _model = nullptr;
};

// Opens the viewer over the window of `context`; completes when it has closed.
APP_EXPORT QCoro::Task<> showExifViewerDialog(QWidget* context, ViewUtil& viewUtil, FilePickers pickers);
