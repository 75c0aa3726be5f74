/*
 * Builds the toolbar, preview area and size text, then keeps them in step with the controller: its
 * changed signal runs refresh, which rewrites the widgets from the state and swaps the preview
 * when another kind is due. User input travels the other way, as calls on the controller, and what
 * it changes comes back through that same signal. Clicks on the size text and the resizes and
 * wheel turns of the current preview arrive through one event filter, so the previews need no
 * knowledge of the panel.
 */
#include "jigsaw/page/jigsaw_middle_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/jigsaw_zoom_steps.h"
#include "jigsaw/page/jigsaw_dialog_glyphs.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "jigsaw/page/jigsaw_grid_template_preview.h"
#include "jigsaw/page/jigsaw_long_image_preview.h"
#include "jigsaw/page/jigsaw_psd_template_preview.h"
#include "jigsaw/page/jigsaw_size_dialog.h"
#include "jigsaw/page/jigsaw_svg_template_preview.h"

namespace {

// The kinds start at 0 while _previewKind starts at -1, so the first comparison in
// replacePreviewIfNeeded differs even when no preview is due.
enum PreviewKind { kNoPreview = 0, kLongPreview, kGridPreview, kSvgPreview, kPsdPreview };

// Type 2 falls back to the grid preview, so that preview also shows while no template has been
// chosen.
PreviewKind previewKindOf(const JigsawToolState& state) {
  switch (state.jigsawType) {
    case 1: return kLongPreview;
    case 2: return state.hasTemplateOfType(TemplateType::svg) ? kSvgPreview : kGridPreview;
    case 3: return kPsdPreview;
    default: return kNoPreview;
  }
}

// The fraction is cut off, not rounded: a scale of 66.7 reads "66%".
QString scaleTextOf(double scale) { return QString::number(qint64(scale)) + QLatin1Char('%'); }

QToolButton* toolbarButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setFixedSize(32, 32);
  button->setIconSize(QSize(20, 20));
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QLabel* faintLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;"));
  return label;
}

}  // namespace

JigsawMiddlePanel::JigsawMiddlePanel(JigsawToolController& controller, DecodedImageCache& images, JigsawDialogDeps deps,
                                     QWidget* parent)
    : QWidget(parent), _controller(controller), _images(images), _deps(std::move(deps)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* toolbar = new QHBoxLayout;
  toolbar->setContentsMargins(0, 9, 0, 9);
  toolbar->setSpacing(10);
  toolbar->addStretch(1);
  _handsFree = toolbarButton(QStringLiteral("jigsawHandsFree"), this);
  _fullView = toolbarButton(QStringLiteral("jigsawFullView"), this);
  _fullView->setIcon(QIcon(jigsawGlyph(JigsawGlyph::fitView, 20, Qt::white)));
  _scaleBox = new QComboBox(this);
  _scaleBox->setObjectName(QStringLiteral("jigsawScaleBox"));
  _scaleBox->setFixedSize(85, 32);
  _scaleBox->setEditable(true);
  // A typed scale is applied but does not join the list of steps.
  _scaleBox->setInsertPolicy(QComboBox::NoInsert);
  // No completion from the list: a typed "3" means 3 %, not "33%".
  _scaleBox->setCompleter(nullptr);
  for (int step : kJigsawZoomSteps) _scaleBox->addItem(scaleTextOf(step));
  // Accepts at most five digits and an optional percent sign, so "150" and "150%" both pass while
  // a minus, a decimal point or a sixth digit is refused.
  _scaleBox->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,5}%?")), _scaleBox->lineEdit()));
  toolbar->addWidget(_handsFree);
  toolbar->addWidget(_fullView);
  // 5 - 10 gives a spacer of -5, which is taken off the regular gap of 10 before the scale box.
  toolbar->addSpacing(5 - toolbar->spacing());
  toolbar->addWidget(_scaleBox);
  toolbar->addStretch(1);
  column->addLayout(toolbar);

  // A fixed holder for the preview: replacing the preview touches only this inner layout, and the
  // stretch of 1 gives it the column's spare height.
  _previewArea = new QWidget(this);
  _previewLayout = new QVBoxLayout(_previewArea);
  _previewLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_previewArea, 1);

  auto* indicator = new QHBoxLayout;
  indicator->setContentsMargins(0, 16, 0, 16);
  indicator->setSpacing(10);
  indicator->addStretch(1);
  indicator->addWidget(faintLabel(QStringLiteral("当前尺寸"), this));
  _sizeText = faintLabel(QString(), this);
  _sizeText->setObjectName(QStringLiteral("jigsawSizeText"));
  // A QLabel has no clicked signal, so its mouse events are caught in eventFilter.
  _sizeText->installEventFilter(this);
  indicator->addWidget(_sizeText);
  indicator->addStretch(1);
  column->addLayout(indicator);

  // Index -1 is no photo's index; it is sent before the mode flips, as it is before fitting to
  // view and before a submitted scale.
  connect(_handsFree, &QToolButton::clicked, this, [this] {
    _controller.changeIndex(-1);
    _controller.setHandsFreeMode(!_controller.state().handsFreeMode);
  });
  connect(_fullView, &QToolButton::clicked, this, [this] {
    _controller.changeIndex(-1);
    _controller.resetDragOffset();
    _controller.requestAutoScale();
  });
  // Picking a list entry activates it, but a typed value that matches no entry activates nothing,
  // so the return key needs its own connection.
  connect(_scaleBox, &QComboBox::textActivated, this, &JigsawMiddlePanel::applyScaleText);
  connect(_scaleBox->lineEdit(), &QLineEdit::returnPressed, this,
          [this] { applyScaleText(_scaleBox->lineEdit()->text()); });
  connect(&controller, &JigsawToolController::changed, this, &JigsawMiddlePanel::refresh);
  // The signal reports later changes only; this call fills the widgets and creates the first
  // preview.
  refresh();
}

// Decides both the look of the size text in refresh and its clicks in eventFilter, so the
// underline and the behaviour agree. Type 1 is editable at once, type 2 only when it has a grid or
// SVG template, other types not at all.
bool JigsawMiddlePanel::sizeEditable() const {
  const JigsawToolState& state = _controller.state();
  return state.jigsawType == 1 ||
         (state.jigsawType == 2 && (state.hasTemplateOfType(TemplateType::grid) || state.hasTemplateOfType(TemplateType::svg)));
}

void JigsawMiddlePanel::refresh() {
  const JigsawToolState& state = _controller.state();
  _handsFree->setIcon(QIcon(jigsawGlyph(JigsawGlyph::hand, 20, state.handsFreeMode ? kJigsawAccent : QColor(Qt::white))));
  const QString scaleText = scaleTextOf(state.scale);
  // The property remembers the last scale written. With 100% shown and "15" half typed, an
  // unrelated change finds the same scale and leaves the text alone; a scale that moves to 120
  // overwrites it even while the box has the focus.
  if (!_scaleBox->lineEdit()->hasFocus() || _scaleBox->property("shownScale").toString() != scaleText) {
    _scaleBox->setEditText(scaleText);
    _scaleBox->setProperty("shownScale", scaleText);
  }
  const bool known = state.jigsawWidth >= 1 && state.jigsawHeight >= 1;
  _sizeText->setText(known ? QStringLiteral("%1*%2").arg(state.jigsawWidth).arg(state.jigsawHeight)
                           : QStringLiteral("--*--"));
  const bool editable = sizeEditable();
  _sizeText->setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Setting a style sheet replaces the whole previous one, so the colour and font size of
  // faintLabel are repeated here.
  _sizeText->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px; text-decoration: %1;")
                               .arg(editable ? QStringLiteral("underline") : QStringLiteral("none")));
  replacePreviewIfNeeded();
}

void JigsawMiddlePanel::replacePreviewIfNeeded() {
  const int kind = previewKindOf(_controller.state());
  // Refresh runs on every controller change; without this return each change would rebuild the
  // preview and lose the press or drag under way in it.
  if (kind == _previewKind) return;
  _previewKind = kind;
  // Later: the event that changed the kind may still be running inside the old preview.
  if (_preview) {
    _preview->hide();
    _preview->deleteLater();
  }
  // The old preview keeps the event filter until it is deleted; once this pointer is cleared,
  // eventFilter ignores its late events. It also stays null for a kind without a preview.
  _preview = nullptr;
  switch (kind) {
    case kLongPreview: _preview = new JigsawLongImagePreview(_controller, _images, _deps.pickers, _previewArea); break;
    case kGridPreview: _preview = new JigsawGridTemplatePreview(_controller, _images, _deps.pickers, _previewArea); break;
    case kSvgPreview:
      _preview = new JigsawSvgTemplatePreview(_controller, _images, _deps.pickers, _deps.fetchSvg, _previewArea);
      break;
    case kPsdPreview: _preview = new JigsawPsdTemplatePreview(_controller, _images, _deps.pickers, _previewArea); break;
    default: return;
  }
  // Installed before the preview is laid out and shown, so its first resize already reaches
  // eventFilter.
  _preview->installEventFilter(this);
  _previewLayout->addWidget(_preview);
  _preview->show();
}

// Brings both spellings to one form: "150" becomes "150%" and "150%" stays as it is. Empty text is
// dropped and leaves the scale unchanged.
void JigsawMiddlePanel::applyScaleText(const QString& text) {
  QString submitted = text.trimmed();
  if (submitted.isEmpty()) return;
  if (!submitted.endsWith(QLatin1Char('%'))) submitted += QLatin1Char('%');
  _controller.changeIndex(-1);
  _controller.changeScale(submitted);
}

// A scroll that yields no next step leaves the scale alone.
void JigsawMiddlePanel::applyScroll(double delta) {
  if (const std::optional<int> next = jigsawScrolledScale(_controller.state().scale, delta))
    _controller.changeScale(scaleTextOf(*next));
}

// Returning true stops an event before the watched widget sees it; returning false lets it
// through.
bool JigsawMiddlePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _sizeText) {
    // An editable size takes the press, so that the release, which opens the dialog, comes back to it.
    if (!sizeEditable()) return false;
    if (event->type() == QEvent::MouseButtonRelease)
      _sizeDialogs.keep(showJigsawSizeDialog(this, _controller, _deps.viewUtil));
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
  }
  if (watched != _preview) return false;
  switch (event->type()) {
    // The filter runs ahead of the preview's own resizeEvent, which still follows because the
    // event is passed on.
    case QEvent::Resize: _controller.refitToView(); return false;
    case QEvent::Wheel: {
      // The wheel's upward turn (a positive angle) zooms in, as does a trackpad's upward pan.
      auto* wheel = static_cast<QWheelEvent*>(event);
      // The angle is preferred; the pixel distance counts only when the device reports no angle.
      const QPoint turn = wheel->angleDelta().isNull() ? wheel->pixelDelta() : wheel->angleDelta();
      // The sign is turned because applyScroll receives upward turns as negative: an angle of 120
      // arrives as -120. The event is consumed even for a purely sideways turn, whose y is 0.
      applyScroll(-double(turn.y()));
      return true;
    }
    default: return false;
  }
}
