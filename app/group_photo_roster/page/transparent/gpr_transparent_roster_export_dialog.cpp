/*
 * Builds the export dialog and keeps one style as the source of everything it shows. Edits from
 * the settings panel and scale reports from the viewport change the members and then call
 * _refresh, which recomputes the layout and pushes the state back into the header, the panel and
 * the preview. Font loading and the export run as coroutines held in _tasks; each keeps its own
 * reference to the _alive flag and checks it after waiting, because the dialog may be gone by
 * then. The style is read from the store on construction and written back on destruction.
 */
#include "group_photo_roster/page/transparent/gpr_transparent_roster_export_dialog.h"

#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "group_photo_roster/page/transparent/gpr_font_picker_field.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_preview.h"
#include "group_photo_roster/page/transparent/gpr_transparent_roster_settings_panel.h"
#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/export_dialog_header.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/zoomable_viewport.h"
#include "utils/app_key_value_store.h"

namespace {

constexpr double kGprScaleEpsilon = 1e-5;

// The painter and the content size both need this limit, or the sheet and its scrollable area
// would differ: a stored padding of 200 counts as 120 in both.
double gprClampedPadding(const GprTransparentRosterStyle& style) { return std::clamp(style.sheetPadding, 0.0, 120.0); }

// Another set of faces fits the preview again; style changes keep its zoom and pan.
QString gprFacesKey(const std::vector<GprGroupFace>& faces) {
  // Only the ids go in, in list order, so the same faces in another order give another key.
  QCryptographicHash hash(QCryptographicHash::Sha1);
  for (const GprGroupFace& face : faces) {
    const qint64 id = face.id;
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&id), sizeof id));
  }
  return QString::fromLatin1(hash.result().toHex());
}

QLabel* gprDialogLabel(const QString& text, int pixelSize, QWidget* parent, const char* colour = "white") {
  auto* made = new QLabel(text, parent);
  made->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; background: transparent;")
                          .arg(QLatin1String(colour))
                          .arg(pixelSize));
  return made;
}

// Each source is filled in on its own, so a caller may replace just one of them. The fallback
// loader takes the style by value: the coroutine then owns its copy while it is suspended.
GprTransparentRosterFonts gprFontsOrShared(GprTransparentRosterFonts fonts) {
  if (!fonts.listFamilies) fonts.listFamilies = [] { return GprSystemFontLoader::shared().listFamilies(); };
  if (!fonts.ensureLoaded) {
    fonts.ensureLoaded = [](GprTransparentRosterStyle style) -> QCoro::Task<> { co_await style.ensureExportFontLoaded(); };
  }
  return fonts;
}

}  // namespace

GprTransparentRosterExportDialog::GprTransparentRosterExportDialog(GprTransparentRosterExportDialogDeps deps,
                                                                   QWidget* parent)
    : QWidget(parent), _deps(std::move(deps)) {
  _deps.fonts = gprFontsOrShared(std::move(_deps.fonts));
  if (!_deps.clock) _deps.clock = systemAppClock();
  // If this read throws, the destructor does not run, so the stored style is not overwritten with
  // defaults.
  const std::optional<QJsonValue> stored = _deps.store.read(QString::fromLatin1(kGprTransparentRosterStyleKey));
  _style = GprTransparentRosterStyle::fromPersist(stored ? stored->toVariant() : QVariant());
  // One face with a seat row is enough. This must be known before the header, preview and panel
  // are built, since they enable their controls by it.
  _placed = std::ranges::any_of(_deps.faces, [](const GprGroupFace& face) { return face.gridRow.has_value(); });

  setObjectName(QStringLiteral("gprTransparentRosterDialog"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#gprTransparentRosterDialog { background: #1c1c1e; border-radius: 12px; }"));
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(_buildHeader());
  auto* body = new QHBoxLayout();
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  body->addWidget(_buildPreview(), 1);
  _panel = new GprTransparentRosterSettingsPanel(
      _placed, [this](GprTransparentRosterStyle next, GprRosterStyleEdit kind) { _onEdit(std::move(next), kind); },
      _deps.clock, this);
  body->addWidget(_panel);
  root->addLayout(body, 1);
  // _refresh touches the header's, the preview's and the panel's widgets, so all three must exist
  // by now. The fonts come last because the coroutine starts running at once and may itself
  // refresh.
  _refresh();
  _run(_initFonts());
}

GprTransparentRosterExportDialog::~GprTransparentRosterExportDialog() {
  *_alive = false;
  // Runs however the dialog ends, so edits are kept after a cancel too.
  _deps.store.write(QString::fromLatin1(kGprTransparentRosterStyleKey),
                    QJsonValue::fromVariant(QVariant(_style.toPersistMap())));
}

// As a top-level window the dialog has no frame to measure and takes a fixed size. Inside a 1920 ×
// 1080 window it asks for 1843 × 1015, the fractions cut.
QSize GprTransparentRosterExportDialog::sizeHint() const {
  const QWidget* frame = window();
  if (frame == this) return QSize(1280, 800);
  return QSize(int(frame->width() * kWidthShare), int(frame->height() * kHeightShare));
}

// Finished tasks are dropped only when a new one arrives, which keeps the list short without a
// separate clean-up step.
void GprTransparentRosterExportDialog::_run(QCoro::Task<> task) {
  std::erase_if(_tasks, [](const QCoro::Task<>& running) { return running.isReady(); });
  _tasks.push_back(std::move(task));
}

QWidget* GprTransparentRosterExportDialog::_buildHeader() {
  const ExportDialogHeader header = buildExportDialogHeader(this, {.title = QStringLiteral("导出透明图片"),
                                                                   .confirmObjectName = QStringLiteral("confirmTransparentExport"),
                                                                   .closeObjectName = QStringLiteral("closeTransparentExport"),
                                                                   .accent = QColor::fromRgb(app_style::kAccentGreen),
                                                                   .besideTitle = {}});
  _confirm = header.confirm;
  _close = header.close;
  _exportRing = new ProgressRing(header.widget);
  _exportRing->setFixedSize(20, 20);
  _exportRing->hide();
  // The ring goes in right before the close button; _refresh shows either it or the confirm
  // button.
  header.row->insertWidget(header.row->indexOf(_close), _exportRing);
  connect(_confirm, &QPushButton::clicked, this, [this] { _run(_confirmExport()); });
  connect(_close, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  return header.widget;
}

QWidget* GprTransparentRosterExportDialog::_buildPreview() {
  auto* area = new QWidget(this);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* toolbar = new QWidget(area);
  toolbar->setFixedHeight(40);
  auto* row = new QHBoxLayout(toolbar);
  row->setContentsMargins(12, 0, 12, 0);
  _zoom = gprDialogLabel(_zoomLabel, 12, toolbar);
  row->addWidget(_zoom);
  _fit = new QPushButton(QStringLiteral("合适"), toolbar);
  _fit->setObjectName(QStringLiteral("fitTransparentRoster"));
  _fit->setEnabled(_placed);
  row->addWidget(_fit);
  row->addStretch(1);
  _pixelSize = gprDialogLabel(QString(), 12, toolbar, "#a0a0a0");
  row->addWidget(_pixelSize);
  column->addWidget(toolbar);

  _previewStates = new QStackedWidget(area);
  _previewStates->setStyleSheet(QStringLiteral("background: black;"));
  _noSeats = gprDialogLabel(QStringLiteral("无座次数据"), 14, _previewStates, "#a0a0a0");
  _noSeats->setAlignment(Qt::AlignCenter);
  _previewStates->addWidget(_noSeats);
  // Made even when there are no seats, because _refresh sets its content size in either case.
  _viewport = new ZoomableViewport(_previewStates);
  _viewport->setObjectName(QStringLiteral("transparentRosterViewport"));
  _viewport->setPanEnabled(true);
  // The members are read at paint time, so a new style or layout needs only an update() and no new
  // painter.
  _viewport->setContentPainter([this](QPainter& painter, QSizeF) {
    paintGprTransparentRosterPreviewSheet(painter, _layout, gprClampedPadding(_style), _previewScale);
  });
  _viewport->setFitKey(gprFacesKey(_deps.faces));
  connect(_fit, &QPushButton::clicked, _viewport, &ZoomableViewport::fitToViewport);
  connect(_viewport, &ZoomableViewport::scaleChanged, this, &GprTransparentRosterExportDialog::_onScaleReported);
  _previewStates->addWidget(_viewport);
  _previewStates->setCurrentWidget(_placed ? static_cast<QWidget*>(_viewport) : _noSeats);
  column->addWidget(_previewStates, 1);
  return area;
}

// Takes the viewport's scale for the label and for the size of the checker cells: 0.456 reads
// "46%".
void GprTransparentRosterExportDialog::_onScaleReported(double scale) {
  const QString label = QStringLiteral("%1%").arg(std::llround(scale * 100));
  // The label is compared too: a first report of 1.0 equals the initial _previewScale, yet must
  // still replace the "—". Repeated reports stop here, so a refresh that made the viewport report
  // the same scale again would not go round in circles.
  if (std::abs(scale - _previewScale) <= kGprScaleEpsilon && label == _zoomLabel) return;
  _previewScale = scale;
  _zoomLabel = label;
  _refresh();
}

void GprTransparentRosterExportDialog::_onEdit(GprTransparentRosterStyle next, GprRosterStyleEdit kind) {
  _style = std::move(next);
  // Cleared before the refresh so that the export is disabled from the moment another family is
  // chosen until it has loaded.
  if (kind == GprRosterStyleEdit::fontFamily) _fontReady = false;
  _refresh();
  if (kind == GprRosterStyleEdit::fontFamily) _run(_ensureCurrentFontLoaded(true));
  // Another weight may need another face of the font, but the user's zoom and pan are kept.
  if (kind == GprRosterStyleEdit::fontWeight) _run(_ensureCurrentFontLoaded(false));
}

// Lists the families, then loads the style's font. When listing fails, the error is shown and
// _fontReady stays false, so the export remains disabled until a load started by a font edit
// succeeds.
QCoro::Task<> GprTransparentRosterExportDialog::_initFonts() {
  const std::shared_ptr<bool> alive = _alive;
  QStringList families;
  std::optional<QString> failure;
  try {
    families = co_await _deps.fonts.listFamilies();
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  // Nothing of the dialog may be touched before this check; the local pointer keeps the flag
  // itself readable after the dialog is destroyed.
  if (!*alive) co_return;
  _loadingFonts = false;
  if (failure) {
    _fontError = failure;
    _refresh();
    co_return;
  }
  _fontFamilies = sortGprFontFamiliesForPicker(families);
  _refresh();
  co_await _ensureCurrentFontLoaded(true);
}

// Loads the font of the style as it stands at the call. Success clears an earlier error, since
// _fontError takes the empty failure; a failure disables the export and shows its text in the
// panel.
QCoro::Task<> GprTransparentRosterExportDialog::_ensureCurrentFontLoaded(bool fitViewport) {
  const std::shared_ptr<bool> alive = _alive;
  std::optional<QString> failure;
  try {
    co_await _deps.fonts.ensureLoaded(_style);
  } catch (const std::exception& error) {
    failure = QString::fromUtf8(error.what());
  }
  if (!*alive) co_return;
  _fontReady = !failure;
  _fontError = failure;
  _refresh();
  // The sheet's size follows the text, so the fit waits until the layout has been computed with
  // the loaded font.
  if (!failure && fitViewport) _schedulePreviewFitToViewport();
}

void GprTransparentRosterExportDialog::_schedulePreviewFitToViewport() {
  const QPointer<ZoomableViewport> viewport(_viewport);
  // The zero timer puts the fit off until control is back in the event loop. The viewport may be
  // gone or hidden behind the "无座次数据" page by then, hence both checks.
  QTimer::singleShot(0, this, [viewport] {
    if (viewport && viewport->isVisible()) viewport->fitToViewport();
  });
}

QCoro::Task<> GprTransparentRosterExportDialog::_confirmExport() {
  if (_exporting || !_placed || !_fontReady || !_deps.onExport) co_return;
  const std::shared_ptr<bool> alive = _alive;
  // Set before the first wait, so a second click during the export returns at the check above.
  _exporting = true;
  _refresh();
  std::optional<QString> saved;
  try {
    // The export receives its own copy of the style; edits made while it runs do not reach it.
    saved = co_await _deps.onExport(_style);
  } catch (const std::exception&) {
    // The button comes back before the error goes on, otherwise the dialog would keep showing the
    // ring.
    if (*alive) {
      _exporting = false;
      _refresh();
    }
    throw;
  }
  if (!*alive) co_return;
  if (saved) {
    DialogRoute::finishOf(this, QVariant(*saved));
    co_return;
  }
  // Nothing was saved, so the dialog stays open and can export again.
  _exporting = false;
  _refresh();
}

// Brings all widgets in line with the members. It may be called after any change, as it derives
// everything anew and repaints the preview only when its inputs differ.
void GprTransparentRosterExportDialog::_refresh() {
  _layout = computeGprTransparentRosterLayout(_deps.faces, _style);
  _confirm->setVisible(!_exporting);
  _exportRing->setVisible(_exporting);
  _confirm->setEnabled(!_exporting && _placed && _fontReady);
  _zoom->setText(_zoomLabel);
  if (_placed) {
    const QSize pixels = gprTransparentRosterExportPngPixelSize(_layout, _style);
    _pixelSize->setText(QStringLiteral("%1 × %2 px").arg(pixels.width()).arg(pixels.height()));
  } else {
    _pixelSize->setText(QStringLiteral("—"));
  }
  _panel->showState({.style = _style, .fontFamilies = _fontFamilies, .loadingFonts = _loadingFonts, .fontError = _fontError});
  const double padding = gprClampedPadding(_style);
  // A layout of 800 × 300 with a padding of 20 needs 840 × 340, the area the checkerboard covers.
  _viewport->setContentSize(QSizeF(_layout.width + 2 * padding, _layout.height + 2 * padding));
  const PreviewInputs inputs{.width = _layout.width,
                             .height = _layout.height,
                             .nameCells = _layout.nameCells.size(),
                             .rowLabelCells = _layout.rowLabelCells.size(),
                             .style = _style,
                             .viewScale = _previewScale};
  // _painted is empty on the first call and so differs from any inputs, which guarantees the first
  // paint.
  if (_painted != inputs) {
    _painted = inputs;
    _viewport->update();
  }
}

QCoro::Task<std::optional<QString>> showGprTransparentRosterExportDialog(QWidget* context,
                                                                         GprTransparentRosterExportDialogDeps deps) {
  DialogOptions options;
  options.barrierDismissible = false;
  QPointer<DialogRoute> route =
      DialogRoute::open(context, std::make_unique<GprTransparentRosterExportDialog>(std::move(deps)), options);
  if (!route) co_return std::nullopt;
  const DialogResult result = co_await route->waitFinished();
  // The close button finishes without a value; only a string, the saved path, counts as a result.
  if (!result || result->typeId() != QMetaType::QString) co_return std::nullopt;
  co_return result->toString();
}
