/*
 * Keeps one settings value and one selected index, and derives everything on screen from them. A
 * control builds changed settings and hands them to _setSettings, which bounds a manual grid and
 * calls _refresh; _refresh rewrites the widgets and asks the viewport to paint the sheet anew.
 * Choosing a photo goes through _selectPhoto and _loadPhotoTile, whose coroutine stores the tile
 * and refreshes again. Coroutines started by the dialog are kept in _tasks, and those that may
 * resume after its end test the shared _alive flag before touching members. The builders must all
 * have run before the first _refresh, since it uses their widgets without null checks.
 */
#include "portrait_matting/page/pm_id_photo_layout_export_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/export_dialog_header.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "portrait_matting/page/pm_id_photo_layout_sheet_painter.h"
#include "utils/app_key_value_store.h"
#include "utils/view_util.h"

namespace {

constexpr int kPhotoListWidth = 100;
constexpr int kThumbnailSide = 80;
constexpr int kThumbnailDecodeWidth = 400;
constexpr int kSettingsWidth = 280;
// Used for the label texts here; pixel sizes come from the geometry and the specification.
constexpr int kDpi = 300;
const QString kAccent = QStringLiteral("#00E64B");

QLabel* label(const QString& text, int pixelSize, QWidget* parent, QRgb colour = 0xFFFFFFFF) {
  auto* made = new QLabel(text, parent);
  made->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                          .arg(app_style::styleSheetColour(colour))
                          .arg(pixelSize));
  return made;
}

QLabel* sectionLabel(const QString& text, QWidget* parent) {
  QLabel* made = label(text, 12, parent, app_style::kSecondaryText);
  made->setContentsMargins(0, 8, 0, 2);
  return made;
}

// The file decoded at 400 pixels width, cropped to fill the square thumbnail.
QImage thumbnailOf(const QString& path) {
  QImageReader reader(path);
  // Applies the orientation recorded in the file; size() below still reports the stored pixels,
  // before that turn.
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && size.width() > kThumbnailDecodeWidth) {
    // The height is an integer division, so a very flat picture such as 4000×5 would come to 0;
    // the lower bound keeps the size valid.
    reader.setScaledSize(QSize(kThumbnailDecodeWidth, std::max(1, size.height() * kThumbnailDecodeWidth / size.width())));
  }
  const QImage image = reader.read();
  if (image.isNull()) return image;
  const QImage scaled = image.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return scaled.copy((scaled.width() - kThumbnailSide) / 2, (scaled.height() - kThumbnailSide) / 2, kThumbnailSide,
                     kThumbnailSide);
}

// Rounds to the nearest whole number, so 88.9 gives "89" with no decimals.
QString wholeMm(double value) { return QString::number(static_cast<long long>(std::lround(value))); }

// Shows the pointer's list with its scroll bar only while the pointer is over it.
class HoverScrollList final : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

 protected:
  void enterEvent(QEnterEvent* event) override {
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QScrollArea::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollArea::leaveEvent(event);
  }
};

}  // namespace

// The settings and the index come first because the builders and _refresh read them: the sliders
// take their starting values from _settings. _loadPhotoTile comes last, as it refreshes the
// finished widgets itself.
PmIdPhotoLayoutExportDialog::PmIdPhotoLayoutExportDialog(PmIdPhotoLayoutDialogDeps deps, QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  Q_ASSERT(!_deps.items.empty());
  const std::optional<QJsonValue> stored = _deps.store.read(QString::fromLatin1(kIdPhotoLayoutSettingsKey));
  // A stored value that is not an object is treated like no stored value.
  _settings = IdPhotoLayoutSettings::fromPersistMap(stored && stored->isObject() ? std::optional(stored->toObject())
                                                                                : std::nullopt);
  // Needs at least one item: with none the upper bound would be -1, below the lower one, which
  // std::clamp does not allow.
  _selectedIndex = std::clamp(_deps.initialIndex, 0, int(_deps.items.size()) - 1);

  setObjectName(QStringLiteral("pmLayoutExportDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#pmLayoutExportDialog { background: #1c1c1e; border-radius: 12px; }"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(_buildHeader());
  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(_buildPhotoList());
  body->addWidget(_buildPreview(), 1);
  body->addWidget(_buildSettingsPanel());
  root->addLayout(body, 1);
  _refresh();
  _loadPhotoTile();
}

// Clears the flag that suspended coroutines hold a share of, so they leave the members alone when
// they resume. What is written is _settings, not effectiveSettings(), so an automatically computed
// grid does not replace the user's manual one. The store is held by reference and must outlive the
// dialog.
PmIdPhotoLayoutExportDialog::~PmIdPhotoLayoutExportDialog() {
  *_alive = false;
  _deps.store.write(QString::fromLatin1(kIdPhotoLayoutSettingsKey), _settings.toPersistMap());
}

// Without a surrounding window the dialog is its own window and takes a fixed size. Otherwise it
// takes its shares of that window: 1000×500 gives 960×470.
QSize PmIdPhotoLayoutExportDialog::sizeHint() const {
  const QWidget* frame = window();
  if (frame == this) return QSize(1280, 800);
  return QSize(int(frame->width() * kWidthShare), int(frame->height() * kHeightShare));
}

// The reference points into _deps.items. The index stays in range because the constructor clamps
// it and _selectPhoto refuses others.
const IdPhotoLayoutPreviewItem& PmIdPhotoLayoutExportDialog::_currentItem() const {
  return _deps.items[std::size_t(_selectedIndex)];
}

const IdPhotoPrintPaper& PmIdPhotoLayoutExportDialog::_sheetPaper() const {
  return idPhotoPrintPaperById(_settings.paperId);
}

// Computed anew at each call for the shown photo, as the grid depends on its specification;
// _settings itself is not changed.
IdPhotoLayoutSettings PmIdPhotoLayoutExportDialog::effectiveSettings() const {
  return _settings.withAutoLayoutFor(_currentItem().spec, _sheetPaper());
}

// Nothing is cached: the labels, the stepper buttons and the content painter all call this, so
// they agree as soon as _settings or _selectedIndex changes.
IdPhotoLayoutGeometry PmIdPhotoLayoutExportDialog::geometry() const {
  return computeIdPhotoLayoutGeometry(_sheetPaper(), effectiveSettings(), _currentItem().spec);
}

IdPhotoLayoutGridLimits PmIdPhotoLayoutExportDialog::_manualGridLimits() const {
  return idPhotoLayoutGridLimitsFor(_settings, _currentItem().spec);
}

QString PmIdPhotoLayoutExportDialog::_paperSizeHint() const {
  const IdPhotoLayoutGeometry sheet = geometry();
  const IdPhotoPrintPaper& paper = _sheetPaper();
  const bool portrait = _settings.orientation == IdPhotoLayoutOrientation::portrait;
  // The paper is described by its short and long side, so the orientation decides which one is the
  // width: 102 and 152 mm read "102×152" in portrait and "152×102" in landscape.
  const double widthMm = portrait ? paper.shortSideMm : paper.longSideMm;
  const double heightMm = portrait ? paper.longSideMm : paper.shortSideMm;
  return QStringLiteral("%1×%2 px · %3×%4 mm · %5 DPI")
      .arg(sheet.sheetWidthPx)
      .arg(sheet.sheetHeightPx)
      .arg(wholeMm(widthMm), wholeMm(heightMm))
      .arg(kDpi);
}

QPushButton* PmIdPhotoLayoutExportDialog::thumbnail(int index) const {
  return index >= 0 && index < int(_thumbnails.size()) ? _thumbnails[std::size_t(index)] : nullptr;
}

CustomSlider* PmIdPhotoLayoutExportDialog::distanceSlider(int index) const {
  return index >= 0 && index < int(_sliders.size()) ? _sliders[std::size_t(index)] : nullptr;
}

// Keeps a started coroutine's task in the dialog. Finished ones are dropped when the next one is
// added, so the list does not grow with each photo chosen.
void PmIdPhotoLayoutExportDialog::_run(QCoro::Task<> task) {
  std::erase_if(_tasks, [](const QCoro::Task<>& running) { return running.isReady(); });
  _tasks.push_back(std::move(task));
}

QWidget* PmIdPhotoLayoutExportDialog::_buildHeader() {
  const ExportDialogHeader header = buildExportDialogHeader(
      this, {.title = QStringLiteral("拼版导出"),
             .confirmObjectName = QStringLiteral("confirmLayoutExport"),
             .closeObjectName = QStringLiteral("closeLayoutExport"),
             .accent = QColor(kAccent),
             .besideTitle = [this](QWidget& parent, QHBoxLayout& row) {
               _previewSpec = label(QString(), 12, &parent, app_style::kSecondaryText);
               row.addWidget(_previewSpec);
               row.addWidget(label(QStringLiteral("导出 %1 张").arg(_deps.items.size()), 12, &parent, app_style::kSecondaryText));
             }});
  _confirm = header.confirm;
  _close = header.close;
  connect(_confirm, &QPushButton::clicked, this, [this] { _run(_confirmExport()); });
  connect(_close, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  return header.widget;
}

QWidget* PmIdPhotoLayoutExportDialog::_buildPhotoList() {
  auto* scroll = new HoverScrollList(this);
  scroll->setObjectName(QStringLiteral("layoutPhotoList"));
  scroll->setFixedWidth(kPhotoListWidth);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(10);
  // Buttons are added in item order, so an index into _thumbnails is also an index into
  // _deps.items; the click handler and the selection border in _refresh rely on that.
  for (std::size_t i = 0; i < _deps.items.size(); ++i) {
    auto* button = new QPushButton(content);
    button->setObjectName(QStringLiteral("layoutThumbnail"));
    button->setFixedSize(kThumbnailSide, kThumbnailSide);
    button->setIconSize(QSize(kThumbnailSide - 4, kThumbnailSide - 4));
    button->setCursor(Qt::PointingHandCursor);
    connect(button, &QPushButton::clicked, this, [this, i] { _selectPhoto(int(i)); });
    column->addWidget(button);
    _thumbnails.push_back(button);
    // Decoding may end after the button is destroyed; the guarded pointer then reads null and the
    // image is dropped.
    const QPointer<QPushButton> target(button);
    // The lambda captures nothing and takes its data as parameters, because parameters are copied
    // into the coroutine frame, while captures would die with this temporary lambda at the end of
    // the statement, before the coroutine resumes.
    _run([](QPointer<QPushButton> shown, QString path) -> QCoro::Task<> {
      QFuture<QImage> decoding = QtConcurrent::run([path] { return thumbnailOf(path); });
      const QImage image = co_await decoding;
      // The pixmap is made here, after the wait, and not in the worker, because QPixmap belongs to
      // the GUI thread. A failed decode leaves the button without an icon.
      if (shown && !image.isNull()) shown->setIcon(QIcon(QPixmap::fromImage(image)));
    }(target, _deps.items[i].path));
  }
  column->addStretch(1);
  scroll->setWidget(content);
  return scroll;
}

QWidget* PmIdPhotoLayoutExportDialog::_buildPreview() {
  auto* area = new QWidget(this);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolbar = new QWidget(area);
  toolbar->setFixedHeight(40);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(12, 0, 12, 0);
  _zoom = label(QStringLiteral("—"), 12, toolbar);
  row->addWidget(_zoom);
  auto* fit = new QPushButton(QStringLiteral("合适"), toolbar);
  fit->setObjectName(QStringLiteral("fitSheet"));
  row->addWidget(fit);
  row->addStretch(1);
  _grid = label(QString(), 12, toolbar, app_style::kSecondaryText);
  row->addWidget(_grid);
  column->addWidget(toolbar);

  _viewport = new ZoomableViewport(area);
  _viewport->setObjectName(QStringLiteral("layoutSheetViewport"));
  _viewport->setStyleSheet(QStringLiteral("background: black;"));
  // Reads the geometry, tile and settings at paint time, so a change needs just a repaint. While
  // the tile is null, the sheet is still drawn with its empty places.
  _viewport->setContentPainter([this](QPainter& painter, QSizeF) {
    paintIdPhotoLayoutSheet(painter, geometry(), _tileImage, _settings.cropLines);
  });
  connect(fit, &QPushButton::clicked, _viewport, &ZoomableViewport::fitToViewport);
  // The scale is shown as a whole percentage, 0.333 as "33%", and the label is left alone while
  // the rounded text stays the same.
  connect(_viewport, &ZoomableViewport::scaleChanged, this, [this](double scale) {
    const QString text = QStringLiteral("%1%").arg(std::lround(scale * 100));
    if (_zoom->text() != text) _zoom->setText(text);
  });
  _loadingOverlay = new QWidget(_viewport);
  _loadingOverlay->setObjectName(QStringLiteral("layoutTileLoading"));
  _loadingOverlay->setAttribute(Qt::WA_StyledBackground);
  _loadingOverlay->setStyleSheet(QStringLiteral("#layoutTileLoading { background: rgba(0,0,0,140); }"));
  auto* overlayColumn = new QVBoxLayout(_loadingOverlay);
  overlayColumn->setAlignment(Qt::AlignCenter);
  overlayColumn->addWidget(new ProgressRing(_loadingOverlay), 0, Qt::AlignHCenter);
  overlayColumn->addWidget(label(QStringLiteral("正在生成预览..."), 13, _loadingOverlay), 0, Qt::AlignHCenter);
  _viewport->addOverlay(_loadingOverlay);
  column->addWidget(_viewport, 1);
  return area;
}

// Builds one row and hands its label and buttons back through the reference parameters, so that
// _refresh can update the members passed in. `columns` chooses which half of the grid the row
// edits.
QWidget* PmIdPhotoLayoutExportDialog::_intStepper(const QString& text, bool columns, QLabel*& value,
                                                  QPushButton*& minus, QPushButton*& plus) {
  auto* row = new QWidget(this);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(label(text, 13, row));
  line->addStretch(1);
  const auto stepButton = [this, row, columns](const QString& glyph, int delta) {
    auto* button = new QPushButton(glyph, row);
    button->setFixedSize(28, 28);
    // Counts from the grid on the sheet, not from the stored one: with 9 columns stored and 4
    // fitting, minus gives 3 instead of first walking down from 9. The captures are copies because
    // the enclosing lambda is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, columns, delta] {
      const IdPhotoLayoutGeometry shown = geometry();
      const IdPhotoLayoutGridLimits limits = _manualGridLimits();
      // Even when nothing fits the maximum is 1, which keeps the clamp range valid.
      const int maximum = std::max(columns ? limits.maxCols : limits.maxRows, 1);
      const int next = std::clamp((columns ? shown.cols : shown.rows) + delta, 1, maximum);
      _setSettings(columns ? _settings.copyWith({.cols = next}) : _settings.copyWith({.rows = next}));
    });
    return button;
  };
  minus = stepButton(QStringLiteral("−"), -1);
  value = label(QString(), 13, row);
  value->setAlignment(Qt::AlignCenter);
  value->setFixedWidth(32);
  plus = stepButton(QStringLiteral("+"), 1);
  line->addWidget(minus);
  line->addWidget(value);
  line->addWidget(plus);
  return row;
}

QWidget* PmIdPhotoLayoutExportDialog::_buildSettingsPanel() {
  auto* scroll = new QScrollArea(this);
  scroll->setFixedWidth(kSettingsWidth);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  auto* panel = new QWidget(scroll);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(6);

  column->addWidget(sectionLabel(QStringLiteral("单张规格（预览）"), panel));
  _specSize = label(QString(), 13, panel);
  _specMm = label(QString(), 12, panel, app_style::kSecondaryText);
  column->addWidget(_specSize);
  column->addWidget(_specMm);

  column->addWidget(sectionLabel(QStringLiteral("相纸"), panel));
  _paper = new QComboBox(panel);
  for (const IdPhotoPrintPaper& paper : idPhotoPrintPapers()) {
    // The id goes along as item data; the handler below and the lookup in _refresh go by it, not
    // by the position in the list.
    _paper->addItem(paper.label + QStringLiteral(" (") + paper.sizeLabel() + QStringLiteral(")"), paper.id);
  }
  // `activated` is emitted for a choice by the user and not for setCurrentIndex, so _refresh can
  // set the box without coming back here. The buttons and check boxes use `clicked` for the same
  // reason, as setChecked does not emit it.
  connect(_paper, &QComboBox::activated, this, [this](int index) {
    _setSettings(_settings.copyWith({.paperId = _paper->itemData(index).toString()}));
  });
  column->addWidget(_paper);

  column->addWidget(sectionLabel(QStringLiteral("方向"), panel));
  auto* directions = new QHBoxLayout();
  _portrait = new QRadioButton(QStringLiteral("纵向"), panel);
  _landscape = new QRadioButton(QStringLiteral("横向"), panel);
  connect(_portrait, &QRadioButton::clicked, this,
          [this] { _setSettings(_settings.copyWith({.orientation = IdPhotoLayoutOrientation::portrait})); });
  connect(_landscape, &QRadioButton::clicked, this,
          [this] { _setSettings(_settings.copyWith({.orientation = IdPhotoLayoutOrientation::landscape})); });
  directions->addWidget(_portrait);
  directions->addWidget(_landscape);
  column->addLayout(directions);

  _auto = new QCheckBox(QStringLiteral("自动排列"), panel);
  connect(_auto, &QCheckBox::clicked, this, [this](bool on) { _setSettings(_settings.copyWith({.autoLayout = on})); });
  column->addWidget(_auto);
  column->addWidget(_intStepper(QStringLiteral("列数"), true, _colsValue, _colsMinus, _colsPlus));
  column->addWidget(_intStepper(QStringLiteral("行数"), false, _rowsValue, _rowsMinus, _rowsPlus));
  _rotate = new QCheckBox(QStringLiteral("旋转照片"), panel);
  connect(_rotate, &QCheckBox::clicked, this, [this](bool on) { _setSettings(_settings.copyWith({.photoRotated = on})); });
  column->addWidget(_rotate);

  // One row for each distance: caption, upper limit and the settings field it edits, named by a
  // pointer to member so that one loop body serves all four.
  struct Distance {
    const char* label;
    double max;
    double IdPhotoLayoutSettings::* field;
  };
  // The order is shared with distanceSlider and with the values array and limits in _refresh; a
  // row added or moved here must be changed there too.
  for (const Distance& distance : {Distance{"水平间距", 120, &IdPhotoLayoutSettings::photoIntervalW},
                                   Distance{"垂直间距", 120, &IdPhotoLayoutSettings::photoIntervalH},
                                   Distance{"左右边距", 200, &IdPhotoLayoutSettings::sidesIntervalW},
                                   Distance{"上下边距", 200, &IdPhotoLayoutSettings::sidesIntervalH}}) {
    CustomSliderConfig config;
    config.label = QString::fromUtf8(distance.label);
    config.min = 0;
    config.max = distance.max;
    // Bounds the shown value only: a stored gap of 150 starts the slider at 120 and leaves
    // _settings as it is.
    config.value = std::clamp(_settings.*distance.field, 0.0, distance.max);
    // Copied out because the callback lives longer than the list that `distance` refers to.
    const auto field = distance.field;
    config.onChanged = [this, field](double value) {
      // Starts from the settings at the time of the call, so changes made by other controls since
      // the slider was built are kept.
      IdPhotoLayoutSettings next = _settings;
      next.*field = value;
      _setSettings(next);
    };
    config.valueFormatter = [](double value) { return QString::number(std::lround(value)); };
    // Text that is not a number gives no value; " 12.5 " is trimmed and gives 12.5. The range is
    // not checked here.
    config.valueParser = [](const QString& text) -> std::optional<double> {
      bool ok = false;
      const double value = text.trimmed().toDouble(&ok);
      return ok ? std::optional(value) : std::nullopt;
    };
    auto* slider = new CustomSlider(std::move(config), systemAppClock(), panel);
    _sliders.push_back(slider);
    column->addWidget(slider);
  }

  _cropLines = new QCheckBox(QStringLiteral("裁切参考线"), panel);
  connect(_cropLines, &QCheckBox::clicked, this, [this](bool on) { _setSettings(_settings.copyWith({.cropLines = on})); });
  column->addWidget(_cropLines);
  column->addStretch(1);
  scroll->setWidget(panel);
  return scroll;
}

// The way in for changes from the controls. It does not reload the tile, since loadTile gets the
// item alone and its result does not depend on these settings.
void PmIdPhotoLayoutExportDialog::_setSettings(IdPhotoLayoutSettings next) {
  const IdPhotoSpec& spec = _currentItem().spec;
  // An automatic grid is left as it is, and so is one for a specification without positive pixel
  // sizes, for which no limits are asked.
  if (!next.autoLayout && spec.widthPx.value_or(0) > 0 && spec.heightPx.value_or(0) > 0) {
    // The limits are taken from `next`, because a new paper, orientation or distance changes what
    // fits. If the maximum falls from 5 to 3 columns, a stored 5 becomes 3, and stays 3 when there
    // is room again.
    const IdPhotoLayoutGridLimits limits = idPhotoLayoutGridLimitsFor(next, spec);
    next.cols = std::clamp(next.cols, 1, std::max(limits.maxCols, 1));
    next.rows = std::clamp(next.rows, 1, std::max(limits.maxRows, 1));
  }
  _settings = std::move(next);
  _refresh();
}

// Brings the widgets in line with the state, whichever part changed, so callers set their fields
// first and then call this once. It changes no settings, and repeating it is harmless.
void PmIdPhotoLayoutExportDialog::_refresh() {
  const IdPhotoLayoutPreviewItem& item = _currentItem();
  const IdPhotoLayoutGeometry sheet = geometry();
  const IdPhotoLayoutGridLimits limits = _manualGridLimits();

  _previewSpec->setText(QStringLiteral("预览 ") + item.spec.comboLabel());
  // Off while a tile loads, when there is none, and during an export, which also keeps a second
  // click from starting another one.
  _confirm->setEnabled(!_loadingTile && _tileReady && !_exporting);
  for (std::size_t i = 0; i < _thumbnails.size(); ++i) {
    _thumbnails[i]->setStyleSheet(
        QStringLiteral("QPushButton { background: #2c2c2e; border: 2px solid %1; border-radius: 6px; }")
            .arg(int(i) == _selectedIndex ? kAccent : QStringLiteral("transparent")));
  }
  _grid->setText(QStringLiteral("%1 × %2 张/页 · ").arg(sheet.cols).arg(sheet.rows) + _paperSizeHint());
  _specSize->setText(QStringLiteral("%1×%2 px · %3 DPI")
                         .arg(item.spec.widthPx.value_or(0))
                         .arg(item.spec.heightPx.value_or(0))
                         .arg(kDpi));
  const bool hasMm = item.spec.widthMm && item.spec.heightMm;
  _specMm->setVisible(hasMm);
  if (hasMm) _specMm->setText(item.spec.sizeLabel());

  // Holds back the box's signals until the end of this method.
  const QSignalBlocker paperBlock(_paper);
  // findData gives -1 for an unknown id; the first paper is selected then.
  _paper->setCurrentIndex(std::max(0, _paper->findData(_sheetPaper().id)));
  const bool portrait = _settings.orientation == IdPhotoLayoutOrientation::portrait;
  _portrait->setChecked(portrait);
  _landscape->setChecked(!portrait);
  const QString white = QStringLiteral("color: white;");
  const QString secondary = QStringLiteral("color: %1;").arg(app_style::styleSheetColour(app_style::kSecondaryText));
  _portrait->setStyleSheet(portrait ? white : secondary);
  _landscape->setStyleSheet(portrait ? secondary : white);
  _auto->setChecked(_settings.autoLayout);
  // Rotation is a manual choice: the box is hidden in automatic mode, but its stored value is kept
  // for the way back.
  _rotate->setVisible(!_settings.autoLayout);
  _rotate->setChecked(_settings.photoRotated);
  _cropLines->setChecked(_settings.cropLines);
  // The grid the sheet is laid out with: a stored manual grid larger than what fits shows as what fits.
  _colsValue->setText(QString::number(sheet.cols));
  _rowsValue->setText(QString::number(sheet.rows));
  const bool manual = !_settings.autoLayout;
  // The same bounds as in the steppers' click handler: with 4 columns shown and 4 fitting, plus is
  // off and minus on.
  _colsMinus->setEnabled(manual && sheet.cols > 1);
  _colsPlus->setEnabled(manual && sheet.cols < std::max(limits.maxCols, 1));
  _rowsMinus->setEnabled(manual && sheet.rows > 1);
  _rowsPlus->setEnabled(manual && sheet.rows < std::max(limits.maxRows, 1));
  // Same order as the sliders were built in: two gaps, then two margins, hence the limit of 120
  // for the first two and 200 for the others.
  const double values[] = {_settings.photoIntervalW, _settings.photoIntervalH, _settings.sidesIntervalW,
                           _settings.sidesIntervalH};
  for (std::size_t i = 0; i < _sliders.size(); ++i) {
    _sliders[i]->setValue(std::clamp(values[i], 0.0, i < 2 ? 120.0 : 200.0));
  }

  _loadingOverlay->setVisible(_loadingTile);
  _viewport->setContentSize(QSizeF(sheet.sheetWidthPx, sheet.sheetHeightPx));
  // Names the photo, the sheet size, the grid, the rotation and the cut guides. A gap or margin
  // moved without altering any of these leaves the key unchanged.
  _viewport->setFitKey(QStringLiteral("%1|%2x%3|%4x%5|%6|%7")
                           .arg(item.imageId)
                           .arg(sheet.sheetWidthPx)
                           .arg(sheet.sheetHeightPx)
                           .arg(sheet.cols)
                           .arg(sheet.rows)
                           .arg(sheet.photoRotated)
                           .arg(_settings.cropLines));
  // Needed even if size and key stay the same, as after a small gap change or a newly arrived
  // tile, because the painter reads that state only when it paints.
  _viewport->update();
}

// Starts a load for the selected photo and makes earlier ones stale by raising the counter. If
// photo A starts load 1 and photo B load 2, the answer to 1 finds the counter at 2 and is dropped,
// even when it comes last.
void PmIdPhotoLayoutExportDialog::_loadPhotoTile() {
  const quint64 sequence = ++_tileLoadSeq;
  const std::int64_t imageId = _currentItem().imageId;
  // _selectPhoto has already set the flag and refreshed, so this is for the first load from the
  // constructor.
  if (!_loadingTile) {
    _loadingTile = true;
    _refresh();
  }
  const auto stillWanted = [this, sequence, imageId](const std::shared_ptr<bool>& alive) {
    // The flag must be tested first: the other operands read members, which exist only while the
    // dialog does.
    return *alive && sequence == _tileLoadSeq && _currentItem().imageId == imageId;
  };
  // Again a coroutine lambda without captures; the shared flag is a parameter, so the frame keeps
  // it alive after the dialog is gone. `self` must not be used before wanted() has said yes.
  _run([](PmIdPhotoLayoutExportDialog* self, std::shared_ptr<bool> alive, auto wanted,
          QCoro::Task<std::optional<QByteArray>> loading) -> QCoro::Task<> {
    std::optional<QByteArray> bytes;
    bool failed = false;
    try {
      bytes = co_await loading;
    } catch (const std::exception&) {
      failed = true;
    }
    if (!wanted(alive)) co_return;
    QImage image;
    // Missing or empty bytes are not a failure: they leave a null image and take the normal path,
    // ending with _tileReady false. Bytes that do not decode count as failed.
    if (!failed && bytes && !bytes->isEmpty()) {
      image = QImage::fromData(*bytes);
      failed = image.isNull();
    }
    if (failed) {
      self->_loadingTile = false;
      self->_tileReady = false;
      self->_refresh();
      co_return;
    }
    self->_tileImage = image;
    self->_tileReady = !image.isNull();
    self->_loadingTile = false;
    self->_refresh();
    // After _refresh, which has given the viewport the current sheet size to fit.
    self->_viewport->fitToViewport();
  }(this, _alive, stillWanted, _deps.loadTile(_currentItem())));
}

void PmIdPhotoLayoutExportDialog::_selectPhoto(int index) {
  // A click on the photo already shown does nothing, so it does not restart its load either.
  if (index == _selectedIndex || index < 0 || index >= int(_deps.items.size())) return;
  _selectedIndex = index;
  // The old tile goes before the refresh, otherwise the new photo's sheet would be painted with
  // the previous photo until its own tile arrives.
  _tileImage = QImage();
  _tileReady = false;
  _loadingTile = true;
  _refresh();
  _loadPhotoTile();
}

// Runs the export with the button disabled and passes a failure on to the awaiting side after
// restoring the state. The dialog may be closed meanwhile, so members are used after the wait only
// if the flag still holds.
QCoro::Task<> PmIdPhotoLayoutExportDialog::_confirmExport() {
  if (!_tileReady) {
    if (_deps.view) {
      _deps.view->showInfoBar(InfoBarOptions{.content = QStringLiteral("证件照渲染失败，请稍后重试"),
                                             .title = QString(),
                                             .severity = InfoBarSeverity::Warning,
                                             .seconds = std::nullopt});
    }
    co_return;
  }
  if (_exporting || !_deps.onExport) co_return;
  const std::shared_ptr<bool> alive = _alive;
  // A copy, so later changes in the panel do not reach the running export. It is the plain
  // _settings and not effectiveSettings(), whose automatic grid is worked out for the shown photo
  // alone.
  const IdPhotoLayoutSettings taken = _settings;
  _exporting = true;
  _refresh();
  std::exception_ptr failure;
  try {
    auto exporting = _deps.onExport(taken);
    co_await exporting;
  } catch (const std::exception&) {
    // Held back so that _exporting is reset first; rethrown at once, it would leave the button
    // disabled.
    failure = std::current_exception();
  }
  if (*alive) {
    _exporting = false;
    _refresh();
  }
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> showIdPhotoLayoutExportDialog(QWidget* context, PmIdPhotoLayoutDialogDeps deps) {
  DialogOptions options;
  options.barrierDismissible = false;
  QPointer<DialogRoute> route =
      DialogRoute::open(context, std::make_unique<PmIdPhotoLayoutExportDialog>(std::move(deps)), options);
  // Without a route there is nothing to wait for, and the task completes at once.
  if (!route) co_return;
  co_await route->waitFinished();
}
