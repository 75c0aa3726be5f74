/*
 * Builds retouch panels over fixed adjust values and drives them into the states the gallery
 * shows. The scene functions return a host that owns the widgets and the event bus; a section
 * shown alone gets a host that also keeps the change protocol and the histogram. The other
 * functions take a shown scene, find a widget in it by type and send it simulated mouse input, so
 * the state is reached through the widget's own event handling. They return the same widget they
 * were given and expect the scene that holds the widget they look for.
 */
#include "pr_panels_gallery_scenes.h"

#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_color_grading_section.h"
#include "portrait_retouch/page/pr_curve_editor.h"
#include "page/component/common/panel_scroll_bar.h"
#include "portrait_retouch/page/pr_tab_row.h"
#include "portrait_retouch/page/pr_crop_overlay.h"
#include "portrait_retouch/page/pr_crop_tool_view.h"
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

// A host for a section shown without its panel: it keeps the change protocol the section edits through.
class SectionHost : public PanelHost {
 public:
  // The lambda looks up refreshSection at the time of the call, so a scene can set it once its
  // section exists. refreshSection is declared before protocol and is therefore ready when the
  // protocol is built.
  explicit SectionHost(PrAdjustStatePtr state) : protocol(std::move(state), {}, [this] { refreshSection(); }) {}
  // The result points into this host, so a section may use it only while the host lives. The
  // histogram is read anew at each call, so one set later is still found.
  PrPanelAccess access() {
    return {&protocol, [] { return false; }, [this] { return histogram; }};
  }
  // Starts as a function that does nothing, since calling an empty std::function would throw.
  std::function<void()> refreshSection = [] {};
  PrChangeProtocol protocol;
  PrHistogramPtr histogram;
};

// Fills 256 bins per channel with bell curves; red and blue get a second, smaller peak.
PrHistogramPtr sampleHistogram() {
  auto data = std::make_shared<PrHistogramData>();
  for (int i = 0; i < 256; ++i) {
    const auto bell = [i](double centre, double width, double height) {
      // The value is `height` at the centre and falls to height / e one `width` away, cut to a
      // whole number: bell(150, 40, 900) gives 900 at 150 and 331 at 190.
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

// A landscape: sky, sun and hills, drawn for the crop scene.
QPixmap drawnPhoto(QSize size) {
  // A new pixmap has undefined content; the sky gradient fills the whole of it before anything
  // else is drawn.
  QPixmap photo(size);
  QPainter painter(&photo);
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x4A7FC1));
  sky.setColorAt(1, QColor(0xF2C68B));
  painter.fillRect(photo.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xFFE9A8));
  painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.35), 40, 40);
  painter.setBrush(QColor(0x3E6B3A));
  // The hills are ellipses that reach below the picture, so just their tops show: at 600 by 450
  // this one spans y 270 to 630.
  painter.drawEllipse(QRectF(-100, size.height() * 0.6, size.width() * 0.8, size.height() * 0.8));
  painter.setBrush(QColor(0x2E5530));
  painter.drawEllipse(QRectF(size.width() * 0.35, size.height() * 0.65, size.width(), size.height() * 0.8));
  return photo;
}

}  // namespace

std::unique_ptr<QWidget> prCropScene() {
  auto host = std::make_unique<PanelHost>();
  PrAdjustChanges changes;
  changes.cropAngle = 10.0;
  const double k = prFitScaleForAngle(10, {4000, 3000});
  // Centres a rectangle that takes the fraction k of both sides, which keeps the photo's 4:3
  // shape. With k = 0.8 the edges would lie at 0.1 and 0.9.
  changes.cropLeft = changes.cropTop = (1 - k) / 2;
  changes.cropRight = changes.cropBottom = (1 + k) / 2;
  const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith(changes);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  auto* preview = new QWidget;
  preview->setFixedSize(640, 520);
  // Has the 4:3 shape of the 4000 by 3000 photo and leaves 20 pixels at the sides and 35 above and
  // below within 640 by 520.
  const QRectF box(20, 35, 600, 450);
  auto* photo = new QLabel(preview);
  photo->setPixmap(drawnPhoto(box.size().toSize()));
  photo->setGeometry(box.toRect());
  // The four crop values were set above, so they can be dereferenced. The overlay is created after
  // the photo label and so lies over it; it takes the same box, which keeps the two aligned.
  auto* overlay = new PrCropOverlay(box, {*changes.cropLeft, *changes.cropTop, *changes.cropRight, *changes.cropBottom},
                                    10, host->bus, preview);
  overlay->setGeometry(preview->rect());
  row->addWidget(preview);
  auto* panel = new PrCropToolView(state, 4000, 3000, {}, host->bus);
  panel->setFixedWidth(300);
  row->addWidget(panel);
  // QLayout has no addLayout; the cast holds because PanelHost's constructor installs a
  // QVBoxLayout.
  static_cast<QVBoxLayout*>(host->layout())->addLayout(row);
  return host;
}

std::unique_ptr<QWidget> prColorPanelScene() {
  auto host = std::make_unique<PanelHost>();
  auto* panel = new PrColorAdjustView(sampleState(), false, {}, host->bus);
  host->layout()->addWidget(panel);
  // Sent after the panel is built on this bus, since an event emitted earlier would find no panel
  // to receive it.
  host->bus.emit(QStringLiteral("pr_histogram_update"), QVariant::fromValue(sampleHistogram()));
  return host;
}

QWidget* prColorPanelAllOpen(QWidget& shown) {
  auto* panel = shown.findChild<PrColorAdjustView*>();
  for (const char* key : {"curve", "hsl", "colorEditor", "colorGrading", "detail", "grain", "lens", "calibration"}) {
    PrSectionHeader* header = panel->sectionHeader(QString::fromUtf8(key));
    // A click toggles a section, so the ones already open are passed over; clicking them would
    // close them.
    if (!header->expanded()) QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(60, 25));
  }
  // Delivers the queued events, such as layout requests, before the panel is drawn.
  QCoreApplication::sendPostedEvents();
  return &shown;
}

// Sends the input through the window, so `shown` has to be a top-level widget with a window
// handle, and positions are mapped to its coordinates.
QWidget* prColorPanelPointedAndScrolled(QWidget& shown) {
  auto* panel = shown.findChild<PrColorAdjustView*>();
  QTest::mouseMove(shown.windowHandle(), panel->mapTo(&shown, panel->rect().center()));
  auto* bar = panel->findChild<PanelScrollBar*>();
  const PanelScrollThumb thumb = bar->thumb();
  // The middle of the thumb: with start 10 and length 80 the press lands at y = 50. The thumb is
  // measured before the press, as the drag moves it.
  const QPoint grab(bar->width() / 2, static_cast<int>(thumb.start + thumb.length / 2));
  QTest::mousePress(shown.windowHandle(), Qt::LeftButton, {}, bar->mapTo(&shown, grab));
  // The drag goes down a third of the bar's height, 200 pixels on a bar of 600, and the release
  // follows at the same point.
  QTest::mouseMove(shown.windowHandle(), bar->mapTo(&shown, grab + QPoint(0, bar->height() / 3)));
  QTest::mouseRelease(shown.windowHandle(), Qt::LeftButton, {}, bar->mapTo(&shown, grab + QPoint(0, bar->height() / 3)));
  QCoreApplication::sendPostedEvents();
  return &shown;
}

std::unique_ptr<QWidget> prCurveEditorScene() {
  PrAdjustChanges changes;
  changes.curveLights = 0.35;
  changes.curveShadows = -0.2;
  // Four points as x, y pairs with x rising: (0, 0.05), (0.3, 0.22), (0.7, 0.8) and (1, 1).
  changes.curveRgbPoints = std::make_shared<const std::vector<double>>(std::vector<double>{0, 0.05, 0.3, 0.22, 0.7, 0.8, 1, 1});
  auto host = std::make_unique<SectionHost>(PrAdjustState::initial()->copyWith(changes));
  host->histogram = sampleHistogram();
  auto* editor = new PrCurveEditor(host->access(), systemAppClock());
  // Replaces the empty default now that the editor exists, so changes made through the protocol
  // redraw it.
  host->refreshSection = [editor] { editor->refresh(); };
  host->layout()->setContentsMargins(15, 10, 15, 10);
  host->layout()->addWidget(editor);
  static_cast<QVBoxLayout*>(host->layout())->addStretch(1);
  return host;
}

QWidget* prCurveParametricHovered(QWidget& shown) {
  auto* canvas = shown.findChild<PrCurveCanvas*>();
  // Six tenths of the way across, in whole numbers: x = 180 on a canvas 300 wide.
  QTest::mouseMove(canvas, QPoint(canvas->width() * 6 / 10, canvas->height() / 2));
  QCoreApplication::sendPostedEvents();
  return &shown;
}

QWidget* prCurveRgbChannel(QWidget& shown) {
  auto* row = shown.findChild<PrCurveChannelRow*>();
  // Buttons count from 0, so this is the second channel.
  QTest::mouseClick(row, Qt::LeftButton, {}, row->buttonRect(1).center());
  QCoreApplication::sendPostedEvents();
  return &shown;
}

std::unique_ptr<QWidget> prColorGradingScene() {
  PrAdjustChanges changes;
  changes.cgShadowHue = 210.0;
  changes.cgShadowSat = 0.35;
  changes.cgHighlightHue = 40.0;
  changes.cgHighlightSat = 0.6;
  // A saturation barely above zero, with no hue set beside it, next to two clearly coloured
  // ranges.
  changes.cgMidtoneSat = 0.004;
  auto host = std::make_unique<SectionHost>(PrAdjustState::initial()->copyWith(changes));
  auto* grading = new PrColorGradingSection(host->access(), systemAppClock());
  host->refreshSection = [grading] { grading->refresh(); };
  host->layout()->setContentsMargins(15, 10, 15, 10);
  host->layout()->addWidget(grading);
  static_cast<QVBoxLayout*>(host->layout())->addStretch(1);
  return host;
}

QWidget* prGradingSingleWheel(QWidget& shown) {
  auto* tabs = shown.findChild<PrTabRow*>();
  // Tab 1 is the second one, as tabs count from 0.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  QCoreApplication::sendPostedEvents();
  return &shown;
}

std::unique_ptr<QWidget> prPortraitPanelScene() {
  auto host = std::make_unique<PanelHost>();
  PrAdjustChanges changes;
  changes.retouchDegree = 0.5;
  changes.faceSlimmingDegree = 0.3;
  // Unlinked because the two sides differ, 0.2 against -0.1; the eye sizes below are equal.
  changes.cheekboneLinked = false;
  changes.cheekboneLeft = 0.2;
  changes.cheekboneRight = -0.1;
  changes.eyeSizeLeft = 0.25;
  changes.eyeSizeRight = 0.25;
  host->layout()->addWidget(new PrAdjustView(PrAdjustState::initial()->copyWith(changes), false, {}));
  return host;
}

QWidget* prPortraitFaceTab(QWidget& shown, int tab) {
  // Looked up by object name, since a search by type alone would return the first tab row found in
  // the panel. `tab` counts from 0 and must name an existing tab.
  auto* tabs = shown.findChild<PrTabRow*>(QStringLiteral("faceTabs"));
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
  // Let the mark finish moving to the new tab.
  QTest::qWait(PrTabRow::kMarkAnimationMs + 50);
  return &shown;
}
