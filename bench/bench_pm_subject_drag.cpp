// One pointer move of a drag of the matted person on the matting page's preview: the move reaches the person's
// overlay, its layout report is written into the photo and shown (the cut-out drawn over the page-drawn
// background), and the preview is repainted; beside a repaint of the same viewport without the overlay.
// 1000 × 750 view of a 2000 × 1500 cut-out on a coloured background. Limit: at most 2×, ratio of the paired
// rounds of 40 moves each.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "page/component/common/zoomable_viewport.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/data/pm_subject_layout.h"
#include "portrait_matting/page/detail/pm_preview_panel.h"
#include "portrait_matting/page/pm_subject_overlay.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
constexpr int kRounds = 15;
constexpr int kMovesPerRound = 40;

// A person-shaped ellipse of varying colour, transparent around it.
QImage sampleCutout() {
  QImage image(kWidth, kHeight, QImage::Format_RGBA8888);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient shade(0, 0, kWidth, kHeight);
  shade.setColorAt(0, QColor(0xC8, 0x9A, 0x7B));
  shade.setColorAt(1, QColor(0x3A, 0x4B, 0x87));
  painter.setBrush(shade);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QRectF(kWidth * 0.25, kHeight * 0.1, kWidth * 0.5, kHeight * 0.85));
  return image;
}

void sendMouse(QWidget* target, QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
  QMouseEvent event(type, local, target->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QImage cutout = sampleCutout();
  PmPreviewInput input;
  input.photo = PmImage{.id = 1, .projectId = 1, .path = QStringLiteral("/nonexistent/photo.jpg"), .backgroundIndex = 3};
  input.imageSize = QSizeF(kWidth, kHeight);
  input.preview = cutout;
  input.rgba = QByteArray(reinterpret_cast<const char*>(cutout.constBits()), cutout.sizeInBytes());
  input.rgbaSize = cutout.size();
  input.opaqueBounds = computeOpaqueBoundsNorm(input.rgba, kWidth, kHeight);
  input.subjectSelected = true;
  input.subjectDragActive = true;  // the page draws the background while the person is dragged

  PmPreviewPanel panel;
  panel.resize(1000, 800);
  panel.show();
  panel.showInput(input);
  QApplication::processEvents();
  PmSubjectOverlay* overlay = panel.subjectOverlay();
  if (!overlay || !overlay->isVisible()) throw std::runtime_error("no overlay over the preview");
  QObject::connect(&panel, &PmPreviewPanel::subjectLayoutChanged, &panel,
                   [&](const PortraitMattingSubjectLayout& layout) {
                     const PortraitMattingSubjectLayout kept = layout.clamped();
                     input.photo->subjectOffsetX = kept.offset.x();
                     input.photo->subjectOffsetY = kept.offset.y();
                     input.photo->subjectScale = kept.scale;
                     panel.showInput(input);
                   });

  const QPointF start = QRectF(overlay->rect()).center();
  sendMouse(overlay, QEvent::MouseButtonPress, start, Qt::LeftButton);
  int step = 0;
  const double movedBefore = input.photo->subjectOffsetX;
  const auto rounds = bench::time_alternating_rounds_ms(
      kRounds,
      [&] {
        overlay->hide();
        for (int i = 0; i < kMovesPerRound; ++i) panel.viewport()->repaint();
        overlay->show();
      },
      [&] {
        for (int i = 0; i < kMovesPerRound; ++i) {
          ++step;
          const QPointF at = start + QPointF(60 * std::sin(step * 0.1), 40 * std::cos(step * 0.13));
          sendMouse(overlay, QEvent::MouseMove, at, Qt::LeftButton);
          panel.viewport()->repaint();
        }
      });
  sendMouse(overlay, QEvent::MouseButtonRelease, start, Qt::NoButton);
  if (input.photo->subjectOffsetX == movedBefore && input.photo->subjectOffsetY == 0) {
    throw std::runtime_error("the drag did not move the person");
  }
  bench::print_figures("viewport repaint without the overlay, 40 times", bench::figures_of(rounds.first_ms));
  bench::print_figures("40 drag moves with layout report and repaint", bench::figures_of(rounds.second_ms));
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("drag move / plain repaint  %.2f  (%.2f to %.2f)\n", ratio.median, ratio.low, ratio.high);
  bench::Verdicts verdicts;
  verdicts.at_most("drag move / plain repaint (median of the paired rounds)", ratio.median, 2.0, "x");
  return verdicts.finish();
}
