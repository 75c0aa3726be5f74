// The retouch colour panel during a drag and the curve canvas's repaint, each beside its peer:
// - one move of the exposure slider in the colour panel (the pending state, the panel's refresh of every
//   control, the repaint of the window) beside the same slider moved alone in a window of the same size;
//   at most 3x (a move must not rebuild the sections);
// - the parametric curve canvas with a hovered zone (four tables, the band, a 1025-point polyline) beside
//   QPainter drawing one 1025-point polyline on an image of the same size; at most 4x.
// Ratios of paired rounds on Qt's offscreen platform; the machine's load is printed beside them.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_builders.h"
#include "page/component/common/custom_slider_track_area.h"
#include "portrait_retouch/page/painters/pr_curve_painter.h"
#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kRounds = 15;
constexpr int kMovesPerRound = 60;
constexpr QSize kPanelSize{320, 1400};

// Presses the slider's track and moves it to and fro, repainting the window after each move.
class SliderDrag {
 public:
  SliderDrag(CustomSlider* slider, QWidget* window) : _slider(slider), _window(window) {
    QWidget* track = _slider->trackArea();
    QTest::mousePress(track, Qt::LeftButton, {}, QPoint(20, CustomSliderTrackArea::kHeight / 2));
  }
  ~SliderDrag() {
    QTest::mouseRelease(_slider->trackArea(), Qt::LeftButton, {}, QPoint(_x, CustomSliderTrackArea::kHeight / 2));
  }
  void moves(int count) {
    QWidget* track = _slider->trackArea();
    for (int i = 0; i < count; ++i) {
      _x = 40 + (_step++ % 200);
      QTest::mouseMove(track, QPoint(_x, CustomSliderTrackArea::kHeight / 2));
      // What the move marked dirty is painted, as the next frame would.
      QCoreApplication::sendPostedEvents(_window, QEvent::UpdateRequest);
      QCoreApplication::processEvents();
    }
  }

 private:
  CustomSlider* _slider;
  QWidget* _window;
  int _x = 20;
  int _step = 0;
};

void panelDragBesideLoneSlider(bench::Verdicts& verdicts) {
  EventBus bus;
  PrColorAdjustView panel(PrAdjustState::initial(), false, {}, bus);
  panel.resize(kPanelSize);
  panel.show();
  if (!QTest::qWaitForWindowExposed(&panel)) throw std::runtime_error("the colour panel was not shown");
  QWidget lone;
  lone.resize(kPanelSize);
  CustomSlider* slider = nullptr;
  auto built = buildBidirectionalSlider(QStringLiteral("曝光"), 0,
                                        {.onChanged = [&slider](double v) { slider->setValue(v); }, .onChangeEnd = [] {}});
  slider = built.release();
  slider->setParent(&lone);
  slider->setGeometry(15, 200, 290, 50);
  lone.show();
  if (!QTest::qWaitForWindowExposed(&lone)) throw std::runtime_error("the lone slider was not shown");
  SliderDrag inPanel(panel.findChild<CustomSlider*>(QStringLiteral("exposure")), &panel);
  SliderDrag alone(slider, &lone);
  const auto rounds = bench::time_alternating_rounds_ms(kRounds, [&] { alone.moves(kMovesPerRound); },
                                                        [&] { inPanel.moves(kMovesPerRound); });
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("one slider move: alone %.3f ms, in the colour panel %.3f ms\n",
              bench::median(rounds.first_ms) / kMovesPerRound, bench::median(rounds.second_ms) / kMovesPerRound);
  verdicts.at_most("colour panel move / lone slider move", ratio.median, 3, "x");
}

void curveRepaintBesidePolyline(bench::Verdicts& verdicts) {
  constexpr int kPaints = 40;
  QImage canvas(300, 300, QImage::Format_ARGB32_Premultiplied);
  PrAdjustChanges changes;
  changes.curveLights = 0.4;
  changes.curveShadows = -0.3;
  PrCurvePaintInput input;
  input.channel = 0;
  input.state = PrAdjustState::initial()->copyWith(changes);
  input.hoverZone = 2;
  input.hoverX = 0.6;
  QPolygonF line;
  for (int i = 0; i < 1025; ++i) {
    const double x = i / 1024.0;
    line << QPointF(4 + x * 292, 4 + (1 - (x + 0.1 * std::sin(6 * x))) * 292);
  }
  const auto polyline = [&] {
    for (int i = 0; i < kPaints; ++i) {
      canvas.fill(Qt::black);
      QPainter painter(&canvas);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(Qt::white, 1));
      painter.drawPolyline(line);
    }
  };
  const auto curve = [&] {
    for (int i = 0; i < kPaints; ++i) {
      canvas.fill(Qt::black);
      QPainter painter(&canvas);
      prPaintCurve(painter, QSizeF(300, 300), input);
    }
  };
  const auto rounds = bench::time_alternating_rounds_ms(kRounds, polyline, curve);
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("one paint: 1025-point polyline %.3f ms, parametric canvas with a hovered zone %.3f ms\n",
              bench::median(rounds.first_ms) / kPaints, bench::median(rounds.second_ms) / kPaints);
  verdicts.at_most("curve canvas / polyline", ratio.median, 4, "x");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bench::Verdicts verdicts;
  panelDragBesideLoneSlider(verdicts);
  curveRepaintBesidePolyline(verdicts);
  return verdicts.finish();
}
