// The EXIF viewer: one chosen photo's tags with their Chinese descriptions in a table, copied to the
// clipboard as text. It only reads, keeps its state itself and forgets it when closed.
#pragma once

#include <QFrame>
#include <QFuture>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

#include "app_export.h"
#include "photo_tools/data/pt_exif_text.h"
#include "photo_tools/page/pt_busy_button.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "photo_tools/service/pt_exif_reader.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class QStackedWidget;
class PtExifTableModel;
class PtExifTableView;

// Reads one file's tags off the user-interface thread.
using PtExifReading = std::function<QFuture<std::expected<PtExifTags, QString>>(const QString& path)>;
// ptReadExifTags on the global thread pool.
APP_EXPORT PtExifReading ptExifReadingOnWorker();

class APP_EXPORT ExifViewerDialog : public QFrame {
  Q_OBJECT

 public:
  ExifViewerDialog(ViewUtil& viewUtil, FilePickers pickers, PtExifReading reading = ptExifReadingOnWorker(),
                   QWidget* parent = nullptr);
  ~ExifViewerDialog() override;

  QSize sizeHint() const override;

  const std::optional<QString>& path() const { return _path; }
  const std::optional<QString>& error() const { return _error; }
  const PtExifEntries& entries() const { return _entries; }
  bool loading() const { return _loading; }

  QPushButton* closeButton() const { return _header.close; }
  PtBusyButton* repickButton() const { return _repick; }
  QPushButton* addBox() const { return _add; }
  QPushButton* copyButton() const { return _copy; }
  QLabel* banner() const { return _banner; }
  QLabel* emptyTableText() const { return _emptyText; }
  QLabel* countLabel() const { return _countLabel; }
  PtExifTableView* table() const { return _table; }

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
  PtExifReading _reading;
  DetachedTasks _tasks;
  std::optional<QString> _path;
  std::optional<QString> _error;
  PtExifEntries _entries;
  bool _loading = false;
  PtDialogHeader _header;
  PtBusyButton* _repick = nullptr;
  QStackedWidget* _content = nullptr;
  QPushButton* _add = nullptr;
  QLabel* _fileName = nullptr;
  QLabel* _filePath = nullptr;
  QPushButton* _copy = nullptr;
  QLabel* _banner = nullptr;
  QStackedWidget* _tableStack = nullptr;
  QLabel* _emptyText = nullptr;
  QLabel* _countLabel = nullptr;
  PtExifTableView* _table = nullptr;
  PtExifTableModel* _model = nullptr;
};

// Opens the viewer over the window of `context`; completes when it has closed.
APP_EXPORT QCoro::Task<> showExifViewerDialog(QWidget* context, ViewUtil& viewUtil, FilePickers pickers,
                                              PtExifReading reading = ptExifReadingOnWorker());
