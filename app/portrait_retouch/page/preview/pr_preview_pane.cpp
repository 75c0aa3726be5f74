#include "portrait_retouch/page/preview/pr_preview_pane.h"

#include <QVBoxLayout>

#include "page/component/common/black_line.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "utils/event_bus.h"

PrPreviewPane::PrPreviewPane(PrPreviewPipeline& pipeline, EventBus& bus, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _preview = new PrPreviewWidget(pipeline);
  _toolbar = new PrPreviewToolbar(
      _preview->viewport().drawScale(), false,
      PrPreviewToolbarActions{
          .onScaleSelected = [this](int key) { _preview->selectScale(key); },
          .onFit = [this] { _preview->fit(); },
          .onResetAll = [&bus] { bus.emit(QString::fromLatin1(kPrResetAllEffects)); },
          .onTogglePresets =
              [this] {
                // The presets panel itself comes with the presets; the button already keeps its state.
                _presetPanelVisible = !_presetPanelVisible;
                _toolbar->setPresetPanelOpen(_presetPanelVisible);
              },
      });
  column->addWidget(_toolbar);
  column->addWidget(blackLine(Qt::Horizontal));
  column->addWidget(_preview, 1);
  connect(_preview, &PrPreviewWidget::viewChanged, _toolbar,
          [this] { _toolbar->setScale(_preview->viewport().drawScale()); });
}
