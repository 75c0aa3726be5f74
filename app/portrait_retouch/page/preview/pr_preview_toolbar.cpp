/*
 * Lays out the zoom menu and fit button at the left and the reset and presets buttons at the
 * right, and forwards their clicks to the owner's callbacks. The callbacks are stored in the
 * toolbar first, since the handlers refer to the stored copies. Zoom and highlight change only
 * through the setters, so a click alters neither by itself.
 */
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "portrait_retouch/page/preview/pr_preview_scale_dropdown.h"
#include "portrait_retouch/page/preview/pr_toolbar_glyph_button.h"

namespace {

constexpr int kFitWidth = 50;
constexpr int kGlyphButtonWidth = 45;

// Runs `action` when it is set.
template <class... Args>
auto runIfSet(const std::function<void(Args...)>& action) {
  // Captures the function by reference, so it must be given one that outlives the handler, such as
  // a member of _actions; a temporary would dangle. An empty function makes the click do nothing.
  return [&action](Args... args) {
    if (action) action(args...);
  };
}

}  // namespace

PrPreviewToolbar::PrPreviewToolbar(double scale, bool presetPanelOpen, PrPreviewToolbarActions actions,
                                   QWidget* parent)
    : QWidget(parent), _actions(std::move(actions)) {
  setFixedHeight(kHeight);
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  setAttribute(Qt::WA_StyledBackground);
  setObjectName(QStringLiteral("prPreviewToolbar"));
  // The selector names this object, so the background rule does not spread to the child buttons.
  setStyleSheet(QStringLiteral("#prPreviewToolbar { background: #1E1E1E; }"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _dropdown = new PrPreviewScaleDropdown(scale, runIfSet(_actions.onScaleSelected), this);
  _dropdown->setFixedHeight(kHeight);
  row->addWidget(_dropdown);
  _fit = new QPushButton(QStringLiteral("合适"), this);
  _fit->setFixedSize(kFitWidth, kHeight);
  _fit->setCursor(Qt::PointingHandCursor);
  _fit->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255, 255, 255, 178); background: transparent; border: "
                                     "none; font-size: 12px; } QPushButton:hover { color: white; background: "
                                     "rgba(255, 255, 255, 26); }"));
  connect(_fit, &QPushButton::clicked, this, runIfSet(_actions.onFit));
  row->addWidget(_fit);
  // The stretch takes the spare width and pushes the two buttons after it to the right edge.
  row->addStretch(1);
  _reset = new PrToolbarGlyphButton(PrToolbarGlyph::Refresh, QStringLiteral("重置所有效果"), this);
  _reset->setFixedSize(kGlyphButtonWidth, kHeight);
  connect(_reset, &QAbstractButton::clicked, this, runIfSet(_actions.onResetAll));
  row->addWidget(_reset);
  _presets = new PrToolbarGlyphButton(PrToolbarGlyph::Presets, QStringLiteral("预设"), this);
  _presets->setFixedSize(kGlyphButtonWidth, kHeight);
  _presets->setHighlighted(presetPanelOpen);
  connect(_presets, &QAbstractButton::clicked, this, runIfSet(_actions.onTogglePresets));
  row->addWidget(_presets);
}

void PrPreviewToolbar::setScale(double scale) { _dropdown->setScale(scale); }

void PrPreviewToolbar::setPresetPanelOpen(bool open) { _presets->setHighlighted(open); }
