/*
 * Builds the crop panel and runs its edits on a working copy of the stored crop. An edit that
 * changes the crop rewrites the pixel fields, refreshes the controls and emits an update on the
 * bus under the panel's source tag. Updates from another source are merged into the copy, and a
 * changed angle is fitted again and sent back out. The state is only read, in syncFromState; the
 * copy leaves through the confirm callback. refresh needs an angle slider, so syncFromState
 * creates one before its first call.
 */
#include "portrait_retouch/page/pr_crop_tool_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/custom_slider.h"
#include "page/component/icon_font/icon_font.h"
#include "portrait_retouch/page/pr_slider_row.h"
#include "page/component/common/panel_scroll_bar.h"

namespace {

constexpr double kMaxAngle = 45;

// Brings the stored turns into 0..3. In C++ the remainder keeps the sign, hence the added 4: -1
// gives -1, then 3, and 5 gives 1.
PrCropValues storedCrop(const PrAdjustState& s) {
  return {s.cropLeft, s.cropTop, s.cropRight, s.cropBottom, s.cropAngle, s.cropFlipH, s.cropFlipV,
          static_cast<int>(((s.cropRotation90 % 4) + 4) % 4)};
}

// Identifies a slider by image size and stored crop. QString::number keeps six significant digits
// here, so crops that differ only beyond those share a key and keep the slider.
QString angleSliderKey(const PrAdjustState& s, int w, int h) {
  QStringList parts{QString::number(w), QString::number(h)};
  for (double v : {s.cropLeft, s.cropTop, s.cropRight, s.cropBottom, s.cropAngle}) parts << QString::number(v);
  parts << QString::number(s.cropFlipH) << QString::number(s.cropFlipV) << QString::number(s.cropRotation90);
  return QStringLiteral("crop_angle_") + parts.join(u'_');
}

QLineEdit* sizeField(const QString& name) {
  auto* field = new QLineEdit;
  field->setObjectName(name);
  field->setFixedHeight(36);
  // The pattern also accepts an empty field. QLineEdit emits editingFinished only for acceptable
  // input, so a cleared field still reaches onSizeSubmitted, which puts the current size back.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
  return field;
}

QWidget* prefixed(const QString& prefix, QLineEdit* field) {
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* label = new QLabel(prefix);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(app_style::styleSheetColour(app_style::kSecondaryText)));
  layout->addWidget(label);
  layout->addWidget(field, 1);
  return box;
}

QToolButton* transformButton(const QString& name, const QString& glyph, const QString& tip) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setText(glyph);
  button->setToolTip(tip);
  button->setFixedSize(30, 30);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QToolButton { background: rgba(255,255,255,15); border: none; color: white; "
                                       "border-radius: 4px; } QToolButton:hover { background: rgba(255,255,255,40); }"));
  return button;
}

// A padlock, its shackle lifted to the right when open.
QPixmap lockPixmap(bool locked, QColor colour) {
  QPixmap pixmap(QSize(32, 32));
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, 2.4));
  const QRectF shackle = locked ? QRectF(10, 5, 12, 14) : QRectF(16, 1, 12, 14);
  // drawArc counts in sixteenths of a degree, so this is the upper half of the ellipse.
  painter.drawArc(shackle, 0, 180 * 16);
  // The left leg meets the body at y 15 in both states, starting from y 12 when locked and from y
  // 8 when open. The right leg is drawn only when locked, which leaves the open shackle hanging
  // free.
  painter.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), 15));
  if (locked) painter.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), 15));
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(7, 15, 18, 13), 2, 2);
  return pixmap;
}

// Dimmed at rest, white under the pointer (the raised button draws its active mode then).
QIcon lockIcon(bool locked) {
  QIcon icon;
  icon.addPixmap(lockPixmap(locked, QColor(0xAAAAAA)), QIcon::Normal);
  icon.addPixmap(lockPixmap(locked, Qt::white), QIcon::Active);
  return icon;
}

}  // namespace

PrCropToolView::PrCropToolView(PrAdjustStatePtr state, int imageWidth, int imageHeight, PrCropToolCallbacks callbacks,
                               EventBus& bus, std::shared_ptr<AppClock> clock, QWidget* parent)
    : QWidget(parent),
      _state(std::move(state)),
      _imageWidth(imageWidth),
      _imageHeight(imageHeight),
      _callbacks(std::move(callbacks)),
      _bus(bus),
      _clock(std::move(clock)) {
  QScrollArea* scroll = makePanelScrollArea(*this, _clock, PanelScrollBar::Linger::No);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  buildCropSection(column);
  // The pointer gives up ownership because the layout makes the divider a child of the content
  // widget, which then deletes it.
  column->addWidget(buildPrSectionDivider().release());
  buildRotateSection(column);
  column->addStretch(1);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  outer->addWidget(scroll, 1);
  outer->addWidget(buildPrSectionDivider().release());
  outer->addWidget(buildBottomBar());
  _onCropRectUpdate = bus.on(QString::fromLatin1(kPrCropRectUpdate), [this](const QVariant& v) { onCropRectUpdate(v); });
  // Comes last because it writes to the fields, headers and bodies made by the build methods and
  // puts the slider into _angleHolder.
  syncFromState();
}

PrCropToolView::~PrCropToolView() = default;

void PrCropToolView::setInputs(PrAdjustStatePtr state, int imageWidth, int imageHeight) {
  // Unchanged inputs keep the unconfirmed edits, so a parent can pass the same ones repeatedly
  // without resetting the panel.
  if (state == _state && imageWidth == _imageWidth && imageHeight == _imageHeight) return;
  _state = std::move(state);
  _imageWidth = imageWidth;
  _imageHeight = imageHeight;
  syncFromState();
}

// Gives null for a key other than "crop" and "rotate".
PrSectionHeader* PrCropToolView::sectionHeader(const QString& key) const {
  return key == u"crop" ? _cropHeader : (key == u"rotate" ? _rotateHeader : nullptr);
}

// Uses the working turns, not the stored ones, so the pixel sizes follow a turn that is not
// confirmed yet.
PrPixelSize PrCropToolView::effectiveSize() const { return prEffectiveSize(_imageWidth, _imageHeight, _crop.rotation90); }

void PrCropToolView::syncFromState() {
  _crop = storedCrop(*_state);
  // The preset and the lock are not read from the state, so each new start shows the original
  // preset with the lock on, whatever rectangle was stored.
  _aspectPreset = PrCropAspectPreset::Original;
  _ratioLocked = true;
  const QString key = angleSliderKey(*_state, _imageWidth, _imageHeight);
  // The member starts empty and a built key never is, so the first call always creates the slider.
  if (key != _angleSliderKey) {
    _angleSliderKey = key;
    replaceAngleSlider();
  }
  updateTextFields();
  refresh();
}

void PrCropToolView::buildCropSection(QVBoxLayout* column) {
  auto header = buildPrSectionHeaderFromMap(_expandedSections, QStringLiteral("crop"), QStringLiteral("裁剪"), [this] { refresh(); });
  _cropHeader = header.get();
  auto content = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(content.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(15);
  _aspect = new QComboBox;
  _aspect->setObjectName(QStringLiteral("cropAspect"));
  _aspect->setFixedHeight(36);
  // The item index doubles as the enum value, here and in refresh: item 2 is Ratio1x1. The enum
  // must therefore stay contiguous from 0 and match the preset count.
  for (int i = 0; i < kPrCropAspectPresetCount; ++i) _aspect->addItem(prCropAspectLabel(static_cast<PrCropAspectPreset>(i)));
  // activated fires only for a choice by the user, so setCurrentIndex in refresh does not come
  // back here as a new choice.
  connect(_aspect, &QComboBox::activated, this, [this](int i) { onAspectPresetChanged(static_cast<PrCropAspectPreset>(i)); });
  layout->addWidget(_aspect);
  auto* sizes = new QWidget;
  auto* row = new QHBoxLayout(sizes);
  row->setContentsMargins(0, 0, 0, 0);
  _width = sizeField(QStringLiteral("cropWidth"));
  _height = sizeField(QStringLiteral("cropHeight"));
  _lock = new QToolButton;
  _lock->setObjectName(QStringLiteral("cropRatioLock"));
  _lock->setFixedSize(28, 28);
  _lock->setCursor(Qt::PointingHandCursor);
  _lock->setAutoRaise(true);
  _lock->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
  connect(_lock, &QToolButton::clicked, this, [this] {
    // The lock only affects how later typed sizes behave. The crop stays as it is, so no update is
    // sent.
    _ratioLocked = !_ratioLocked;
    refresh();
  });
  connect(_width, &QLineEdit::editingFinished, this, [this] { onSizeSubmitted(true); });
  connect(_height, &QLineEdit::editingFinished, this, [this] { onSizeSubmitted(false); });
  row->addWidget(prefixed(QStringLiteral("宽"), _width), 1);
  row->addWidget(_lock);
  row->addWidget(prefixed(QStringLiteral("高"), _height), 1);
  layout->addWidget(sizes);
  auto body = buildPrSectionBody(std::move(content));
  _cropBody = body.get();
  column->addWidget(header.release());
  column->addWidget(body.release());
}

void PrCropToolView::buildRotateSection(QVBoxLayout* column) {
  auto header = buildPrSectionHeaderFromMap(_expandedSections, QStringLiteral("rotate"), QStringLiteral("旋转"), [this] { refresh(); });
  _rotateHeader = header.get();
  auto content = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(content.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(15);
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  // One entry per button; change edits the crop in place and applyTransform does the rest. A turn
  // replaces the whole value because it also resets the rectangle, while a mirror flips one flag
  // and keeps the rectangle.
  const struct {
    const char* name;
    const char* glyph;  // the mirrors use the icon font instead
    std::optional<IconNames> icon;
    const char* tip;
    std::function<void(PrCropValues&)> change;
  } actions[] = {
      {"rotateLeft", "⟲", std::nullopt, "逆时针90°", [](PrCropValues& c) { c = prTurnQuarter(c, -1); }},
      {"rotateRight", "⟳", std::nullopt, "顺时针90°", [](PrCropValues& c) { c = prTurnQuarter(c, 1); }},
      {"flipHorizontal", "", IconNames::zuoyoufanzhuan_huaban_1, "水平翻转", [](PrCropValues& c) { c.flipH = !c.flipH; }},
      {"flipVertical", "", IconNames::chuizhifanzhuan_huaban_1, "垂直翻转", [](PrCropValues& c) { c.flipV = !c.flipV; }},
  };
  for (int i = 0; i < 4; ++i) {
    const auto& action = actions[i];
    QToolButton* button = transformButton(QString::fromLatin1(action.name), QString::fromUtf8(action.glyph),
                                          QString::fromUtf8(action.tip));
    if (action.icon) {
      button->setIcon(QIcon(IconFont::render(*action.icon, QStringLiteral("#FFFFFF"), 16, devicePixelRatioF())));
      button->setIconSize(QSize(16, 16));
    }
    // change is copied into the handler because the actions array no longer exists when the button
    // is clicked.
    connect(button, &QToolButton::clicked, this, [this, change = action.change] { applyTransform(change); });
    // A stretch before each button but the first spreads the row, with the outer buttons at its
    // ends.
    if (i > 0) row->addStretch(1);
    row->addWidget(button);
  }
  layout->addWidget(buttons);
  // Left empty here; replaceAngleSlider fills it and can swap the slider without touching the rest
  // of the section.
  _angleHolder = new QVBoxLayout;
  _angleHolder->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(_angleHolder);
  auto body = buildPrSectionBody(std::move(content));
  _rotateBody = body.get();
  column->addWidget(header.release());
  column->addWidget(body.release());
}

QWidget* PrCropToolView::buildBottomBar() {
  auto* bar = new QWidget;
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(15, 15, 15, 15);
  row->setSpacing(10);
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  auto* confirm = new QPushButton(QStringLiteral("确认"));
  cancel->setObjectName(QStringLiteral("cropCancel"));
  confirm->setObjectName(QStringLiteral("cropConfirm"));
  confirm->setStyleSheet(QStringLiteral("QPushButton { background: #2F7DF6; color: white; border-radius: 4px; }"));
  for (QPushButton* b : {cancel, confirm}) {
    b->setFixedHeight(30);
    row->addWidget(b, 1);
  }
  connect(cancel, &QPushButton::clicked, this, [this] {
    // Calling an empty std::function throws, so either callback may be left unset and its button
    // then does nothing.
    if (_callbacks.onCancel) _callbacks.onCancel();
  });
  connect(confirm, &QPushButton::clicked, this, [this] {
    if (_callbacks.onConfirm) _callbacks.onConfirm(_crop);
  });
  return bar;
}

void PrCropToolView::replaceAngleSlider() {
  // A fresh slider per photo, size and stored crop: an open read-out editor is dropped with the old one.
  if (_angleSlider != nullptr) {
    _angleHolder->removeWidget(_angleSlider);
    // Deletion waits for the event loop, so slider code that is still on the call stack can finish
    // first.
    _angleSlider->deleteLater();
  }
  // Starts with a default configuration; the refresh that follows in syncFromState supplies the
  // range, value and handlers.
  _angleSlider = new CustomSlider(CustomSliderConfig{}, _clock);
  _angleSlider->setObjectName(QStringLiteral("cropAngle"));
  _angleHolder->addWidget(_angleSlider);
}

// Pushes the working values to the controls and emits no update itself. The pixel fields are left
// to updateTextFields, so folding a section or toggling the lock does not overwrite a size that is
// being typed.
void PrCropToolView::refresh() {
  CustomSliderConfig config;
  config.label = QStringLiteral("角度");
  config.min = -kMaxAngle;
  config.max = kMaxAngle;
  config.bidirectional = true;
  // The overlay can turn the photo as far as 180 degrees, beyond the slider's range. At 60 the
  // knob stands at 45.
  config.value = std::min(std::max(_crop.angle, -kMaxAngle), kMaxAngle);
  config.defaultValue = 0;
  // Ignores the slider's clamped value and shows the working angle, so 60 reads as 60.00.
  config.valueFormatter = [this](double) { return QString::number(_crop.angle, 'f', 2); };
  config.valueParser = prParseUnscaled;
  config.onChanged = [this](double v) { onAngleChanged(v); };
  _angleSlider->setConfig(std::move(config));
  _aspect->setCurrentIndex(static_cast<int>(_aspectPreset));
  _lock->setIcon(lockIcon(_ratioLocked));
  _lock->setIconSize(QSize(16, 16));
  for (auto [header, body, key] : {std::tuple{_cropHeader, _cropBody, QStringLiteral("crop")},
                                   std::tuple{_rotateHeader, _rotateBody, QStringLiteral("rotate")}}) {
    const bool open = _expandedSections.value(key, false);
    header->setExpanded(open);
    body->setVisible(open);
  }
  // An empty function is passed while the rectangle is unmodified. The reset restores the whole
  // photo, the original preset and the lock, and keeps the angle, turns and mirrors.
  _cropHeader->setReset(prIsCropRectModified(_crop) ? std::function<void()>([this] {
    _crop.left = _crop.top = 0;
    _crop.right = _crop.bottom = 1;
    _aspectPreset = PrCropAspectPreset::Original;
    _ratioLocked = true;
    updateTextFields();
    refresh();
    emitCropUpdate();
  })
                                                      : std::function<void()>(),
                        false);
  // Leaves the rectangle's fractions alone. The pixel fields still need rewriting, because undoing
  // an odd quarter turn swaps the photo's width and height.
  _rotateHeader->setReset(prIsTransformModified(_crop) ? std::function<void()>([this] {
    _crop.angle = 0;
    _crop.flipH = _crop.flipV = false;
    _crop.rotation90 = 0;
    updateTextFields();
    refresh();
    emitCropUpdate();
  })
                                                         : std::function<void()>(),
                          false);
}

// setText does not emit editingFinished, so writing the fields here submits nothing. For a 4000 by
// 3000 photo, a rectangle from 0.25 to 0.75 on both axes shows 2000 and 1500.
void PrCropToolView::updateTextFields() {
  const PrPixelSize pixels = prCropPixelSize(_crop, effectiveSize());
  _width->setText(QString::number(pixels.width));
  _height->setText(QString::number(pixels.height));
}

void PrCropToolView::emitCropUpdate() {
  _bus.emit(QString::fromLatin1(kPrCropRectUpdate),
            QVariant::fromValue(PrCropRectEvent{_crop, QString::fromLatin1(kPrCropSourcePanel)}));
}

void PrCropToolView::onAspectPresetChanged(PrCropAspectPreset preset) {
  _aspectPreset = preset;
  // Free only releases the lock. The rectangle stays, so there is nothing to send.
  if (preset == PrCropAspectPreset::Free) {
    _ratioLocked = false;
    refresh();
    return;
  }
  _ratioLocked = true;
  // Free has already returned, so the preset without a ratio here is the original one, which takes
  // the whole photo.
  if (auto ratio = prCropAspectRatio(preset)) {
    _crop = prApplyCropRatio(_crop, *ratio, effectiveSize());
  } else {
    _crop.left = _crop.top = 0;
    _crop.right = _crop.bottom = 1;
  }
  updateTextFields();
  refresh();
  emitCropUpdate();
}

void PrCropToolView::onSizeSubmitted(bool width) {
  const PrPixelSize effective = effectiveSize();
  // Measured before the edit: with the lock on and a preset without its own ratio, the typed size
  // keeps the proportions the rectangle has now.
  const auto ratio = prLockedRatio(_ratioLocked, _aspectPreset, prCropPixelSize(_crop, effective));
  const auto typed = prParsePixelSize((width ? _width : _height)->text());
  // Unusable text or an unknown photo size restores the shown numbers and leaves the crop
  // unchanged, with no update sent.
  if (!typed || effective.width <= 0 || effective.height <= 0) {
    updateTextFields();
    return;
  }
  _crop = width ? prApplyTypedWidth(_crop, *typed, ratio, effective) : prApplyTypedHeight(_crop, *typed, ratio, effective);
  updateTextFields();
  refresh();
  emitCropUpdate();
}

void PrCropToolView::onAngleChanged(double value) {
  // Rounded before the fit, so the rectangle is computed for the same angle that the read-out
  // shows.
  _crop.angle = prRoundAngle(value);
  // The fit sets the rectangle from the angle alone, so one drawn or typed earlier is replaced.
  _crop = prAutoFitForAngle(_crop, effectiveSize());
  updateTextFields();
  refresh();
  emitCropUpdate();
}

void PrCropToolView::applyTransform(const std::function<void(PrCropValues&)>& change) {
  // Has to run before the fields are rewritten, because effectiveSize reads the new turns from
  // _crop.
  change(_crop);
  updateTextFields();
  refresh();
  emitCropUpdate();
}

void PrCropToolView::onCropRectUpdate(const QVariant& payload) {
  // A hidden panel ignores updates and keeps its working copy.
  if (!payload.canConvert<PrCropRectEvent>() || !isVisible()) return;
  const PrCropRectEvent event = payload.value<PrCropRectEvent>();
  if (event.source == QLatin1String(kPrCropSourcePanel)) return;
  // Compared before the copy below overwrites the old angle. A drag that only moves or resizes the
  // rectangle carries the same angle, so its rectangle is taken as sent.
  const bool angleChanged = event.crop.angle != _crop.angle;
  // Only these five values are copied. The overlay leaves mirrors and turns at their defaults, and
  // taking the whole event would lose the panel's own.
  _crop.left = event.crop.left;
  _crop.top = event.crop.top;
  _crop.right = event.crop.right;
  _crop.bottom = event.crop.bottom;
  _crop.angle = event.crop.angle;
  if (angleChanged) _crop = prAutoFitForAngle(_crop, effectiveSize());
  updateTextFields();
  refresh();
  // The fit has replaced the rectangle the sender holds, so the result goes back. This does not
  // loop: the overlay takes over a panel update without emitting, and the panel skips its own
  // source.
  if (angleChanged) emitCropUpdate();
}
