/*
 * Shows the EXIF tags of one chosen photo and copies them to the clipboard. The repick button and
 * the empty page's box both run pickAndLoad, which hands the chosen path to load. load writes
 * _path, _entries, _error and _loading, and refresh sets the widgets from these four. It refreshes
 * once before the worker starts reading and once after the answer, so the busy state is seen in
 * between. Both pages are built before the first refresh, which touches widgets of each.
 */
#include "photo_tools/page/exif_viewer_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/icon_font/icon_font.h"
#include "photo_tools/controller/pt_photo_files.h"
#include "photo_tools/page/pt_exif_table_model.h"
#include "photo_tools/page/pt_exif_table_view.h"

namespace {

// The group only narrows the chooser. load takes a path of any type, and a file without readable
// tags ends in the banner's text.
FilePickerTypeGroup exifImageGroup() {
  return {QStringLiteral("图片"),
          {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("tif"),
           QStringLiteral("tiff"), QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif")}};
}

PtExifEntries entriesOf(const PtExifTags& tags) { return {tags.begin(), tags.end()}; }  // keys in code-unit order

QString noTagsText() { return QStringLiteral("未解析到 EXIF 标签（可能无 EXIF 或格式不受支持）"); }
QString readFailedText(const QString& error) { return QStringLiteral("读取失败：") + error; }

// 62 % of the window's height held within 420 to 720, or 560 without a window. A height of 1000
// gives 620; one of 600 gives 372, which is raised to 420.
int bodyHeight(const QWidget* window) {
  return window ? std::clamp(static_cast<int>(window->height() * 0.62), 420, 720) : 560;
}

}  // namespace

PtExifReading ptExifReadingOnWorker() {
  return [](const QString& path) {
    // The path is captured by value, because the reference may be gone by the time a pool thread
    // runs the inner lambda.
    return QtConcurrent::run(QThreadPool::globalInstance(), [path] { return ptReadExifTags(path); });
  };
}

ExifViewerDialog::ExifViewerDialog(ViewUtil& viewUtil, FilePickers pickers, PtExifReading reading, QWidget* parent)
    : QFrame(parent), _viewUtil(viewUtil), _pickers(std::move(pickers)), _reading(std::move(reading)) {
  // This call must come first: it is given _header, whose widget, trailing row and close button
  // are used below.
  QVBoxLayout* column =
      ptDialogFrame(*this, QStringLiteral("ptExifViewerDialog"), QStringLiteral("查看图片 EXIF"), _header);
  _repick = new PtBusyButton(QStringLiteral("重选图片"), {}, _header.widget);
  _repick->setObjectName(app_style_names::kPlainButton);
  _repick->setIdleIcon(QIcon(IconFont::render(IconNames::xuantupian, QStringLiteral("#FFFFFFFF"), 16, 2)));
  _repick->setFixedHeight(30);
  _header.trailing->addWidget(_repick);
  connect(_repick, &QPushButton::clicked, this, [this] { _tasks.keep(pickAndLoad()); });
  connect(_header.close, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  _content = new QStackedWidget(this);
  // The order of the pages is their index in refresh: 0 without a path, 1 with one.
  _content->addWidget(buildEmpty());
  _content->addWidget(buildWithImage());
  column->addWidget(_content, 1);
  refresh();
}

ExifViewerDialog::~ExifViewerDialog() = default;

QSize ExifViewerDialog::sizeHint() const {
  // window() returns the dialog itself when it is not inside another window. Its own size must not
  // feed its hint, so the fixed sizes are used then.
  const QWidget* window = this->window() != this ? this->window() : nullptr;
  const int width = window ? std::clamp(window->width() - 48, 520, 880) : 880;
  const int height = 51 + bodyHeight(window);
  // The 90 % cap matters for low windows. At a height of 500 the body is raised to 420, the sum is
  // 471 and the cap cuts it to 450; at 700 the sum of 434 and 51 stays at 485.
  return {width, window ? std::min(height, static_cast<int>(window->height() * 0.9)) : height};
}

QWidget* ExifViewerDialog::buildEmpty() {
  auto* empty = new QWidget(this);
  auto* column = new QVBoxLayout(empty);
  column->setContentsMargins(20, 16, 20, 20);
  column->addWidget(ptSecondaryLabel(QStringLiteral("JPEG、PNG、TIFF、WebP、HEIC 等（以实际解析为准）"), empty, 13));
  column->addStretch(1);
  // _add is filled through the pointer passed here, so the connect below has to follow this line.
  column->addWidget(ptAddBox(220, {}, &_add, empty), 0, Qt::AlignCenter);
  column->addStretch(1);
  connect(_add, &QPushButton::clicked, this, [this] { _tasks.keep(pickAndLoad()); });
  return empty;
}

QWidget* ExifViewerDialog::buildWithImage() {
  auto* shown = new QWidget(this);
  auto* column = new QVBoxLayout(shown);
  column->setContentsMargins(20, 16, 20, 20);
  column->setSpacing(12);
  auto* card = new QFrame(shown);
  card->setObjectName(QStringLiteral("ptExifFileCard"));
  card->setStyleSheet(QStringLiteral("#ptExifFileCard { background: %1; border-radius: 8px; }")
                          .arg(app_style::styleSheetColour(app_style::kInputBackground)));
  auto* cardRow = new QHBoxLayout(card);
  auto* names = new QVBoxLayout();
  _fileName = new QLabel(card);
  _fileName->setStyleSheet(QStringLiteral("font-weight: 600;"));
  _filePath = ptSecondaryLabel({}, card);
  _filePath->setTextInteractionFlags(Qt::TextSelectableByMouse);
  names->addWidget(_fileName);
  names->addWidget(_filePath);
  cardRow->addLayout(names, 1);
  _copy = ptPrimaryButton(QStringLiteral("复制EXIF"), 32, card);
  connect(_copy, &QPushButton::clicked, this, [this] { copyExif(); });
  cardRow->addWidget(_copy);
  column->addWidget(card);
  _banner = new QLabel(shown);
  _banner->setWordWrap(true);
  _banner->setStyleSheet(QStringLiteral("background: rgba(255,149,0,40); color: #FFB340; border: 1px solid #FF9500; "
                                        "border-radius: 6px; padding: 8px 12px;"));
  column->addWidget(_banner);
  _tableStack = new QStackedWidget(shown);
  auto* noTags = new QWidget(_tableStack);
  auto* noTagsColumn = new QVBoxLayout(noTags);
  noTagsColumn->setAlignment(Qt::AlignCenter);
  auto* icon = new IconFont(IconNames::xuantupian, 56, app_style::styleSheetColour(app_style::kPlaceholderText), noTags);
  noTagsColumn->addWidget(icon, 0, Qt::AlignHCenter);
  _emptyText = ptSecondaryLabel(QStringLiteral("当前文件未解析到 EXIF 标签"), noTags, 13);
  noTagsColumn->addWidget(_emptyText, 0, Qt::AlignHCenter);
  // Added first and so index 0, the page for no entries; the table panel becomes index 1. refresh
  // picks by these numbers.
  _tableStack->addWidget(noTags);
  auto* tablePanel = new QWidget(_tableStack);
  auto* tableColumn = new QVBoxLayout(tablePanel);
  tableColumn->setContentsMargins(0, 0, 0, 0);
  _countLabel = ptSecondaryLabel({}, tablePanel);
  _countLabel->setAlignment(Qt::AlignRight);
  tableColumn->addWidget(_countLabel);
  // A view does not own its model, so the dialog is the model's parent and deletes it.
  _model = new PtExifTableModel(this);
  _table = new PtExifTableView(tablePanel);
  _table->setModel(_model);
  _table->setAlternatingRowColors(true);
  _table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  _table->setWordWrap(false);
  _table->verticalHeader()->hide();
  _table->horizontalHeader()->setStretchLastSection(true);
  _table->setShowGrid(false);
  _table->setStyleSheet(QStringLiteral("QTableView { border: none; alternate-background-color: rgba(255,255,255,8); } "
                                       "QTableView::item { border-bottom: 1px solid rgba(255,255,255,18); }"));
  tableColumn->addWidget(_table, 1);
  _tableStack->addWidget(tablePanel);
  column->addWidget(_tableStack, 1);
  return shown;
}

QCoro::Task<> ExifViewerDialog::pickAndLoad() {
  const std::optional<QString> chosen = co_await _pickers.pickOpenFile(exifImageGroup());
  // A cancelled choice changes no state, so the photo shown before stays with its tags.
  if (!chosen || chosen->isEmpty()) co_return;
  co_await load(*chosen);
}

// The path is taken by value, so the coroutine keeps its own copy while it waits for the worker.
QCoro::Task<> ExifViewerDialog::load(QString path) {
  _loading = true;
  _error.reset();
  _path = path;
  // The old tags and error are dropped before the refresh, so the new photo's name never stands
  // above the tags of the previous one, and copying is disabled during the reading.
  _entries.clear();
  refresh();
  QPointer<ExifViewerDialog> self(this);
  // The file is opened, read and closed on a worker; the dialog may be gone when it answers.
  QFuture<std::expected<PtExifTags, QString>> reading = _reading(path);
  const std::expected<PtExifTags, QString> read = co_await reading;
  // The QPointer turns null when the dialog is destroyed, so members may be used only below this
  // check.
  if (!self) co_return;
  _loading = false;
  if (read) {
    _entries = entriesOf(*read);
    // A read that succeeds without tags sets _error too, so error() having a value does not mean
    // that the reading failed.
    if (_entries.empty()) _error = noTagsText();
  } else {
    _error = readFailedText(read.error());
  }
  refresh();
}

void ExifViewerDialog::copyExif() {
  // Without entries the clipboard keeps what it holds, and no success message appears.
  if (_entries.empty()) return;
  QGuiApplication::clipboard()->setText(ptExifClipboardText(_entries));
  InfoBarOptions done;
  done.content = QStringLiteral("已复制 EXIF");
  done.severity = InfoBarSeverity::Success;
  _viewUtil.showInfoBar(done);
}

// Holds no state of its own: whoever changes one of the four state fields has to call it
// afterwards.
void ExifViewerDialog::refresh() {
  _content->setCurrentIndex(_path ? 1 : 0);
  _repick->setVisible(_path.has_value());
  _repick->setBusy(_loading);
  const QString path = _path.value_or(QString());
  // The name is cut at 480 pixels with an ellipsis; the label below carries the full path.
  _fileName->setText(_fileName->fontMetrics().elidedText(ptFileName(path), Qt::ElideRight, 480));
  _filePath->setText(path);
  _copy->setEnabled(!_entries.empty());
  _banner->setVisible(_error.has_value());
  _banner->setText(_error.value_or(QString()));
  _model->setEntries(_entries);
  _tableStack->setCurrentIndex(_entries.empty() ? 0 : 1);
  _countLabel->setText(QStringLiteral("%1 项").arg(_entries.size()));
}

// The dialog keeps viewUtil by reference, so the caller's object must live until the dialog has
// closed; the pickers and the reading are moved into it.
QCoro::Task<> showExifViewerDialog(QWidget* context, ViewUtil& viewUtil, FilePickers pickers, PtExifReading reading) {
  co_await showMyDialog(context, std::make_unique<ExifViewerDialog>(viewUtil, std::move(pickers), std::move(reading)));
}
