#include "pr_panels_gallery_scenes.h"

#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "utils/event_bus.h"

namespace {

// A panel host that owns the bus the panel listens on.
class PanelHost : public QWidget {
 public:
  PanelHost() {
    setObjectName(QStringLiteral("prPanelHost"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#prPanelHost { background: #232325; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  EventBus bus;
};

PrHistogramPtr sampleHistogram() {
  auto data = std::make_shared<PrHistogramData>();
  for (int i = 0; i < 256; ++i) {
    const auto bell = [i](double centre, double width, double height) {
      return static_cast<std::uint32_t>(height * std::exp(-std::pow((i - centre) / width, 2)));
    };
    data->red[static_cast<std::size_t>(i)] = bell(150, 40, 900) + bell(40, 20, 300);
    data->green[static_cast<std::size_t>(i)] = bell(120, 50, 800);
    data->blue[static_cast<std::size_t>(i)] = bell(90, 35, 850) + bell(220, 15, 200);
  }
  return data;
}

PrAdjustStatePtr sampleState() {
  PrAdjustChanges changes;
  changes.exposure = 0.35;
  changes.contrast = 0.2;
  changes.globalTemperature = -0.15;
  changes.sharpenAmount = 0.4;
  changes.lensVignette = -0.3;
  changes.hslOrangeHue = 0.25;
  return PrAdjustState::initial()->copyWith(changes);
}

}  // namespace

std::unique_ptr<QWidget> prColorPanelScene() {
  auto host = std::make_unique<PanelHost>();
  auto* panel = new PrColorAdjustView(sampleState(), false, {}, host->bus);
  host->layout()->addWidget(panel);
  host->bus.emit(QStringLiteral("pr_histogram_update"), QVariant::fromValue(sampleHistogram()));
  return host;
}

QWidget* prColorPanelAllOpen(QWidget& shown) {
  auto* panel = shown.findChild<PrColorAdjustView*>();
  for (const char* key : {"hsl", "detail", "grain", "lens", "calibration"}) {
    PrSectionHeader* header = panel->sectionHeader(QString::fromUtf8(key));
    if (!header->expanded()) QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(60, 25));
  }
  QCoreApplication::sendPostedEvents();
  return &shown;
}
