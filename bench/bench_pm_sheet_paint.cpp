// The print-sheet preview painted in the sheet dialog's viewport: an A4 sheet in portrait (2479 × 3508 sheet
// pixels, 21 one-inch tiles, cut guides) drawn by the sheet painter, beside QPainter drawing one image of the
// sheet's size into the same viewport. 1000 × 700 view, fitted. Limit: at most 2×, ratio of the paired rounds
// of 30 repaints each.
#include <QApplication>
#include <QPainter>

#include <cstdio>
#include <stdexcept>

#include "page/component/common/zoomable_viewport.h"
#include "portrait_matting/data/id_photo_layout.h"
#include "portrait_matting/page/pm_id_photo_layout_sheet_painter.h"
#include "support/bench_rounds.h"
#include "support/bench_verdicts.h"

namespace {

// Fifteen rounds of 30 repaints give 450 timed repaints for each view.
constexpr int kRounds = 15;
constexpr int kRepaintsPerRound = 30;

QImage sampleTile() {
  QImage tile(295, 413, QImage::Format_RGB32);
  tile.fill(QColor(0x43, 0x8E, 0xDB));
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(0xE0, 0xB0, 0x90));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(147, 150), 70, 90);
  return tile;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  IdPhotoSpec spec;
  spec.id = QStringLiteral("one_inch");
  spec.widthPx = 295;
  spec.heightPx = 413;
  const IdPhotoLayoutGeometry geometry =
      computeIdPhotoLayoutGeometry(idPhotoPrintPaperById(QStringLiteral("paper_a4")), IdPhotoLayoutSettings{}, spec);
  // The tile count is part of what is measured: a sheet with fewer tiles would be cheaper to paint
  // and make the ratio look better than it is, so the run stops here instead.
  if (geometry.origins.size() != 21) throw std::runtime_error("the A4 sheet does not hold 21 tiles");
  const QImage tile = sampleTile();
  const QSizeF sheetSize(geometry.sheetWidthPx, geometry.sheetHeightPx);
  QImage flat(geometry.sheetWidthPx, geometry.sheetHeightPx, QImage::Format_RGB32);
  {
    // The inner scope ends this painter before the image is used as a source for drawing in the
    // other view.
    QPainter painter(&flat);
    paintIdPhotoLayoutSheet(painter, geometry, tile, true);
  }

  ZoomableViewport sheetView;
  sheetView.setContentSize(sheetSize);
  // Both content painters capture by reference. The geometry, tile and flat image are declared
  // before the views in main and therefore outlive them.
  sheetView.setContentPainter(
      [&](QPainter& painter, QSizeF) { paintIdPhotoLayoutSheet(painter, geometry, tile, true); });
  ZoomableViewport imageView;
  imageView.setContentSize(sheetSize);
  imageView.setContentPainter([&](QPainter& painter, QSizeF) { painter.drawImage(QRectF(QPointF(), sheetSize), flat); });
  for (ZoomableViewport* view : {&sheetView, &imageView}) {
    // The size is set before the fit, because the fit depends on it.
    view->resize(1000, 700);
    view->show();
    view->fitToViewport();
  }
  // Events pending from showing the views are handled here, so that they do not land in the first
  // timed round.
  QApplication::processEvents();

  // The order of the two lambdas matters: first_ms is reported below as the single image and
  // second_ms as the sheet.
  const auto rounds = bench::time_alternating_rounds_ms(
      kRounds,
      [&] {
        // repaint() paints before it returns, while update() would let Qt merge the 30 requests
        // into fewer paints.
        for (int i = 0; i < kRepaintsPerRound; ++i) imageView.repaint();
      },
      [&] {
        for (int i = 0; i < kRepaintsPerRound; ++i) sheetView.repaint();
      });
  bench::print_figures("one sheet-sized image drawn, 30 repaints", bench::figures_of(rounds.first_ms));
  bench::print_figures("the A4 sheet painted with 21 tiles and guides, 30 repaints", bench::figures_of(rounds.second_ms));
  const bench::Figures ratio = bench::paired_ratios(rounds);
  std::printf("sheet painter / one image  %.2f  (%.2f to %.2f)\n", ratio.median, ratio.low, ratio.high);
  bench::Verdicts verdicts;
  verdicts.at_most("sheet painter / one image (median of the paired rounds)", ratio.median, 2.0, "x");
  return verdicts.finish();
}
