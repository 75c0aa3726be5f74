/*
 * Searches for a width, height and scale at which the names fit, paints that layout and encodes it
 * as PNG. The build coroutine keeps one GprNameSheetPlan in its frame and lends it to the width
 * pick, which runs the scale search once for each width it tries. Painting then asks the same plan
 * for its measures at the chosen scale, so columns are drawn with the sizes the layout test used.
 * The painting order from top to bottom mirrors the height sum in tryLayout, and the two have to
 * change together.
 */
#include "group_photo_roster/controller/gpr_name_sheet_image.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QPainter>
#include <QPen>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "utils/project_cover_loader.h"

namespace {

// Doubles as the lower end of the bisection and as the scale of the test that decides whether a
// width can work at all.
constexpr double kMinScale = 0.18;
constexpr double kMaxScale = 2.2;
// Halving the range of 2.02 this many times leaves about 0.0000005, far below a visible difference
// in size.
constexpr int kBisectionSteps = 22;
// Growing by 7 % a step gets from 1 to kMaxHeight in fewer than 200 steps, so the height limit
// ends the search before this count does.
constexpr int kMaxHeights = 500;
constexpr int kMaxHeight = 100000;
constexpr double kDefaultWidth = 2000;
constexpr double kWidestWidth = 16384;
const QColor kInk(0xFF1A1A1A);
const QColor kLabelGround(0xFFE8E8E8);
const QColor kSeparator(0xFFC8C8C8);

QCoro::Task<> yieldOnce() { return project_cover_loader::yieldToEventLoop(); }
QCoro::Task<> pauseAroundProbe() { co_await QCoro::sleepFor(std::chrono::milliseconds(1)); }

// The text's characters one under the other, each centred on the widest.
void paintVerticalChars(QPainter& painter, const GprVerticalText& text, const QFont& font, double x, double y,
                        double fontSize, double lineHeightEm) {
  if (text.chars.isEmpty()) return;
  painter.setFont(font);
  // drawText takes a baseline, so the ascent moves each character down from its top. Measuring on
  // the painter's own device keeps it at the image's resolution.
  const double ascent = QFontMetricsF(font, painter.device()).ascent();
  for (qsizetype i = 0; i < text.chars.size(); ++i) {
    // A character 12 wide in a text whose widest is 20 starts (20 − 12) / 2 = 4 further right.
    const double left = x + 4 + (text.widest - text.widths[static_cast<std::size_t>(i)]) / 2;
    const double top = y + 3 + static_cast<double>(i) * fontSize * lineHeightEm;
    painter.drawText(QPointF(left, top + ascent), text.chars[i]);
  }
}

void paintTitle(QPainter& painter, const GprNameSheetTitle& title, double left, double top) {
  painter.setFont(title.font);
  const QFontMetricsF metrics(title.font, painter.device());
  // Centres ascent plus descent in the line: with a line height of 40, an ascent of 28 and a
  // descent of 8 the baseline lies at 2 + 28 = 30.
  const double baseline = (title.lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
  for (qsizetype i = 0; i < title.lines.size(); ++i) {
    const double x = left + (title.width - title.lineWidths[static_cast<std::size_t>(i)]) / 2;
    painter.drawText(QPointF(x, top + static_cast<double>(i) * title.lineHeight + baseline), title.lines[i]);
  }
}

}  // namespace

std::optional<QByteArray> gprEncodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image) || bytes.isEmpty()) return std::nullopt;
  return bytes;
}

// Holds the plan by reference across every suspension, so the caller must keep it alive until the
// task ends.
QCoro::Task<std::optional<GprNameSheetLayout>> gprSearchNameSheetScale(const GprNameSheetPlan& plan, double width) {
  // A limit of 1e9 takes the height out of the test. If even the smallest scale fails here, the
  // width is the cause, and no taller sheet would help.
  if (!plan.tryLayout(kMinScale, width, 1e9)) co_return std::nullopt;
  int height = gprNameSheetStartHeight(width, plan.photoWidth(), plan.photoHeight());
  for (int attempt = 0; attempt < kMaxHeights; ++attempt) {
    double low = kMinScale;
    double high = kMaxScale;
    std::optional<GprNameSheetLayout> held;
    for (int step = 0; step < kBisectionSteps; ++step) {
      // Assumes that a scale below one that fits also fits. The first try is 1.19; success moves
      // on to 1.695, failure to 0.685.
      const double mid = (low + high) / 2;
      if (std::optional<GprNameSheetFit> fit = plan.tryLayout(mid, width, height)) {
        low = mid;
        // Stored on success only, so after the loop this is the largest scale that passed, never
        // an untested bound.
        held = GprNameSheetLayout{width, height, mid, std::move(*fit)};
      } else {
        high = mid;
      }
      co_await yieldOnce();
    }
    if (!held) {
      // Midpoints lie above kMinScale, so the smallest scale itself still has to be tried at this
      // height.
      if (std::optional<GprNameSheetFit> fit = plan.tryLayout(kMinScale, width, height)) {
        held = GprNameSheetLayout{width, height, kMinScale, std::move(*fit)};
      }
    }
    if (held) co_return held;
    if (height >= kMaxHeight) co_return std::nullopt;
    // Grows by about 7 %, for example from 1333 to 1427. The cap makes kMaxHeight itself the last
    // height tried.
    height = std::min(kMaxHeight, std::max(height + 1, static_cast<int>(std::ceil(height * 1.07))));
  }
  co_return std::nullopt;
}

QCoro::Task<std::expected<GprNameSheetLayout, QString>> gprPickNameSheetLayout(const GprNameSheetPlan& plan,
                                                                              GprExportProgress progress) {
  const QString noLayout = QStringLiteral("无法排布名单");
  progress(6, QStringLiteral("正在用默认大小试排名单…"));
  co_await yieldOnce();
  if (std::optional<GprNameSheetLayout> layout = co_await gprSearchNameSheetScale(plan, kDefaultWidth)) {
    progress(28, QStringLiteral("排版完成"));
    co_return std::move(*layout);
  }
  progress(10, QStringLiteral("名单太挤，正在检查最宽能否排下…"));
  co_await pauseAroundProbe();
  // Tries the widest sheet first, so a hopeless list fails after one search instead of after each
  // width in between. The layout found here is dropped, because a narrower sheet is preferred.
  if (!co_await gprSearchNameSheetScale(plan, kWidestWidth)) co_return std::unexpected(noLayout);
  co_await pauseAroundProbe();
  progress(14, QStringLiteral("正在自动加宽版面（可能试几次）…"));
  for (double width = kDefaultWidth; width < kWidestWidth;) {
    width = std::min(2 * width, kWidestWidth);
    // Spreads the widths over 14 to 26 percent: 4000 gives about 16.9 and 16384 gives 26.
    progress(width / kWidestWidth * 12 + 14, QStringLiteral("正在试更宽的版面…"));
    co_await pauseAroundProbe();
    if (std::optional<GprNameSheetLayout> layout = co_await gprSearchNameSheetScale(plan, width)) {
      progress(30, QStringLiteral("排版完成"));
      co_return std::move(*layout);
    }
    co_await pauseAroundProbe();
  }
  co_return std::unexpected(noLayout);
}

std::optional<QString> gprRasterMemoryProblem(qint64 pixelWidth, qint64 pixelHeight,
                                              const GprAvailableMemory& availableMemory) {
  // Four bytes per pixel, multiplied in 64 bits: 16384 × 16384 pixels need 1 GiB, which a 32-bit
  // product of the sides and 4 could not hold reliably.
  const qint64 needed = pixelWidth * pixelHeight * 4;
  const std::optional<qint64> available = availableMemory ? availableMemory() : std::nullopt;
  // An empty callback or an unknown amount counts as no problem; the null check after the
  // allocation then has to catch a failure.
  if (!available || needed <= *available) return std::nullopt;
  constexpr qint64 kMiB = 1024 * 1024;
  // The need is rounded up and the rest down, so the message always shows a need larger than what
  // is left.
  return QStringLiteral("图片 %1 × %2 像素需要约 %3 MB 内存，系统当前仅余 %4 MB")
      .arg(pixelWidth)
      .arg(pixelHeight)
      .arg((needed + kMiB - 1) / kMiB)
      .arg(*available / kMiB);
}

QCoro::Task<std::expected<GprNameSheetPng, QString>> gprBuildRosterNameSheetPng(
    int photoHeight, int photoWidth, GprExportProgress progress, std::vector<GprGroupFace> seatedFaces,
    QString projectName, GprAvailableMemory availableMemory) {
  const GprNameSheetPlan plan(photoWidth, photoHeight, seatedFaces, std::move(projectName));
  if (plan.rowCount() == 0) co_return std::unexpected(QStringLiteral("无座次数据"));
  std::expected<GprNameSheetLayout, QString> layout = co_await gprPickNameSheetLayout(plan, progress);
  // Passes the message of the failed search on to the caller unchanged.
  if (!layout) co_return std::unexpected(layout.error());

  const double s = layout->scale;
  const double W = layout->layoutW;
  const double sheetHeight = layout->outHiFixed;
  const GprNameSheetSizes sizes = GprNameSheetSizes::at(s);
  const double labelWidth = plan.labelColumnWidth(sizes);
  const double rowHeight = plan.rowHeight(sizes);
  const double namesLeft = plan.namesLeft(sizes);
  const double namesRight = W - sizes.sideMargin;
  const double namesWidth = namesRight - namesLeft;
  const double logicalWidth = std::round(W);
  // Layout coordinates stay logical and only the raster grows: a sheet of 2000 × 1400 gets k = 2
  // and becomes 4000 × 2800 pixels.
  const double k = gprExportRasterScale(logicalWidth, sheetHeight);
  const int pixelWidth = std::max(1, static_cast<int>(std::round(logicalWidth * k)));
  const int pixelHeight = std::max(1, static_cast<int>(std::round(sheetHeight * k)));
  progress(35, QStringLiteral("正在把名单画到图片上…"));
  co_await yieldOnce();
  // Has to come before rasterImage, which allocates the whole raster at once.
  if (std::optional<QString> problem = gprRasterMemoryProblem(pixelWidth, pixelHeight, availableMemory)) {
    co_return std::unexpected(*problem);
  }
  QImage image = plan.rasterImage(pixelWidth, pixelHeight);
  if (image.isNull()) {
    co_return std::unexpected(QStringLiteral("无法分配 %1 × %2 像素的图片").arg(pixelWidth).arg(pixelHeight));
  }
  {
    // The enclosing block ends the painter before the image is encoded. Image and painter both
    // live in the coroutine frame, so painting can go on after each await in the row loop.
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.scale(k, k);
    // A new QImage holds uninitialised pixels, so the whole sheet is filled, and before the shift
    // below, which would otherwise leave a strip at the top unpainted.
    painter.fillRect(QRectF(0, 0, logicalWidth, sheetHeight), Qt::white);
    // Shares spare height equally above and below: content of 1400 on a sheet of 1500 moves down
    // by 50.
    painter.translate(0, (sheetHeight - layout->fit.height) / 2);
    painter.setPen(kInk);
    paintTitle(painter, layout->fit.title, sizes.sideMargin + (W - 2 * sizes.sideMargin - layout->fit.title.width) / 2,
               sizes.topMargin);
    const QFont nameFont = plan.font(sizes.nameFont, 500);
    const QFont labelFont = plan.font(sizes.labelFont, 700);
    const int rows = plan.rowCount();
    double y = sizes.topMargin + layout->fit.title.height + sizes.titleGap;
    for (int index = 0; index < rows; ++index) {
      // Rows are painted from the highest number at the top down to row 1 at the bottom, while the
      // progress message counts them in painting order.
      const int rowNumber = rows - index;
      progress(static_cast<double>(index) / rows * 30 + 35,
               QStringLiteral("正在写第 %1 排姓名（共 %2 排）…").arg(index + 1).arg(rows));
      co_await yieldOnce();
      painter.fillRect(QRectF(sizes.sideMargin, y, labelWidth, rowHeight), kLabelGround);
      const GprVerticalText label = plan.measureVertical(GprNameSheetPlan::rowLabel(rowNumber), labelFont);
      // The advance of 1.12 here and 1.22 for names must equal kLabelAdvance and kNameAdvance in
      // the layout code, or the text no longer matches the column heights it is centred by.
      paintVerticalChars(painter, label, labelFont,
                         sizes.sideMargin + (labelWidth - GprNameSheetPlan::columnWidth(label)) / 2,
                         y + (rowHeight - plan.labelColumnHeight(label, sizes.labelFont)) / 2, sizes.labelFont, 1.12);
      for (const GprNameSheetFace& face : plan.row(rowNumber)) {
        const GprVerticalText name = plan.measureVertical(face.name, nameFont);
        const double columnW = GprNameSheetPlan::columnWidth(name);
        double x = plan.mappedCenter(face, namesLeft, namesWidth) - columnW / 2;
        if (x < namesLeft) x = namesLeft;
        // Names near an edge are pushed back inside the names area. The right edge is applied last
        // and wins if a column is wider than the area.
        if (x + columnW > namesRight) x = namesRight - columnW;
        paintVerticalChars(painter, name, nameFont, x, y + (rowHeight - plan.nameColumnHeight(name, sizes.nameFont)) / 2,
                           sizes.nameFont, 1.22);
      }
      QPen separator(kSeparator);
      separator.setWidthF(sizes.lineWidth);
      painter.setPen(separator);
      painter.drawLine(QPointF(sizes.sideMargin, y + rowHeight), QPointF(W - sizes.sideMargin, y + rowHeight));
      // The pen also colours text, so without this reset the next row would be written in the
      // separator's grey.
      painter.setPen(kInk);
      // No gap follows the last row, as in the height sum of tryLayout.
      y += rowHeight + sizes.lineWidth + (index + 1 < rows ? sizes.rowGap : 0);
    }
  }
  progress(72, QStringLiteral("正在生成清晰位图…"));
  co_await yieldOnce();
  progress(88, QStringLiteral("正在写入 PNG 文件…"));
  co_await yieldOnce();
  std::optional<QByteArray> png = gprEncodePng(image);
  if (!png) co_return std::unexpected(QStringLiteral("PNG 编码失败"));
  progress(100, QStringLiteral("即将完成"));
  co_return GprNameSheetPng{std::move(*png)};
}
