/*
 * Stacks the toolbar over the preview and wires them both ways: toolbar actions drive the preview
 * or go out on the bus, and the preview's view changes set the toolbar's scale. The presets panel
 * is a child of the preview and in no layout, so an event filter places it.
 */
#include "portrait_retouch/page/preview/pr_preview_pane.h"

#include <QEvent>
#include <QVBoxLayout>

#include "page/component/common/black_line.h"
#include "portrait_retouch/page/presets/pr_preset_shelf.h"
#include "portrait_retouch/page/presets/pr_preview_preset_panel.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "utils/event_bus.h"

// The callbacks keep a reference to the bus, so it must outlive the pane.
PrPreviewPane::PrPreviewPane(PrPreviewPipeline& pipeline, EventBus& bus, PrPresetRepository* presets,
                             std::function<void(const InfoBarOptions&)> infoBar, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Made before the toolbar, whose constructor takes the current zoom.
  _preview = new PrPreviewWidget(pipeline);
  _toolbar = new PrPreviewToolbar(
      _preview->photoZoom(), false,
      PrPreviewToolbarActions{
          .onScaleSelected = [this](int key) { _preview->selectScale(key); },
          .onFit = [this] { _preview->fit(); },
          .onResetAll = [&bus] { bus.emit(QString::fromLatin1(kPrResetAllEffects)); },
          .onTogglePresets =
              [this] {
                _presetPanelVisible = !_presetPanelVisible;
                _toolbar->setPresetPanelOpen(_presetPanelVisible);
                // Without a repository there is no panel, yet the button's state still flips.
                if (!_presetPanel) return;
                _presetPanel->setVisible(_presetPanelVisible);
                _preview->setCoveredRight(_presetPanelVisible ? PrPreviewPresetPanel::kWidth : 0);
              },
      });
  column->addWidget(_toolbar);
  column->addWidget(blackLine(Qt::Horizontal));
  column->addWidget(_preview, 1);
  if (presets) {
    // Laid over the preview's right edge, from top to bottom.
    _presetPanel = new PrPreviewPresetPanel(
        [&bus](const PrPreset& preset) {
          bus.emit(QString::fromLatin1(kPrApplyPreset),
                   QVariant::fromValue(PrApplyPresetEvent{.state = preset.state, .presetId = preset.id}));
        },
        [this](QPoint at, const PrPreset& preset) { _presetShelf->showContextMenu(at, preset); }, _preview);
    _presetPanel->hide();
    // The panel's menu callback reads _presetShelf only when it runs, so the shelf can be made
    // after the panel it needs.
    _presetShelf = new PrPresetShelf(*presets, bus, _presetPanel, std::move(infoBar));
    _preview->installEventFilter(this);
  }
  connect(_preview, &PrPreviewWidget::viewChanged, _toolbar,
          [this] { _toolbar->setScale(_preview->photoZoom()); });
}

// Keeps the panel at the right edge and at full height, then passes the event on, so the preview
// still handles its own resize.
bool PrPreviewPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _preview && event->type() == QEvent::Resize && _presetPanel) {
    _presetPanel->setGeometry(_preview->width() - PrPreviewPresetPanel::kWidth, 0, PrPreviewPresetPanel::kWidth,
                              _preview->height());
  }
  return QWidget::eventFilter(watched, event);
}
