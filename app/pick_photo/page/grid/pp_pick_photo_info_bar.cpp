/*
 * Reads the photo's file size while the strip is being built and leaves the shoot time to a
 * coroutine, so the detail line first shows without a time unless the cache can answer at once.
 * Each new text or width goes through _showTexts, which cuts the labels' texts from the full
 * strings kept in the members. The gradient is painted by the strip itself, under its two labels.
 */
#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

#include "pick_photo/page/grid/pp_pick_photo_info_texts.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"

namespace {

constexpr int kSideInset = 6;

// A missing path or a folder gives no value, which the detail line shows as a dash; an empty file
// gives 0 and shows as "0 B".
std::optional<std::int64_t> fileBytesAt(const QString& path) {
  const QFileInfo file(path);
  if (!file.isFile()) return std::nullopt;
  return file.size();
}

QLabel* stripLabel(double pointSize, QFont::Weight weight, double opacity, QWidget* parent) {
  auto* label = new QLabel(parent);
  QFont font = label->font();
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(255, 255, 255, qRound(255 * opacity)));
  label->setPalette(palette);
  label->setTextFormat(Qt::PlainText);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The strip cuts its texts to its own width; a long name must not widen the cell.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

// The cut is measured with the label's own font, so that font must be set first. A strip narrower
// than its two insets gives a negative width, which counts as 0.
void setElided(QLabel* label, const QString& text, int width) {
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, std::max(width, 0)));
}

}  // namespace

PpPickPhotoInfoBar::PpPickPhotoInfoBar(const LocalPhoto& photo, PpPickShootTimeCache& shootTimes, QWidget* parent)
    : QWidget(parent),
      _fileName(photo.fileName),
      _width(photo.width),
      _height(photo.height),
      _fileBytes(fileBytesAt(photo.path)),
      _nameLabel(stripLabel(10, QFont::DemiBold, 1.0, this)),
      _detailLabel(stripLabel(9, QFont::Normal, 0.82, this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedHeight(kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSideInset, 12, kSideInset, 5);
  layout->setSpacing(2);
  layout->addStretch();
  layout->addWidget(_nameLabel);
  layout->addWidget(_detailLabel);
  _showTexts();
  // Started last: a time already in the cache makes the coroutine run through to _showTexts inside
  // this call, which needs both labels. The returned task is dropped and the coroutine goes on by
  // itself.
  _loadShoot(shootTimes, photo.path);
}

QString PpPickPhotoInfoBar::detailText() const {
  return ppPickInfoDetailText(_fileBytes, _width, _height, _shootTimeMs);
}

QCoro::Task<> PpPickPhotoInfoBar::_loadShoot(PpPickShootTimeCache& shootTimes, QString path) {
  // Taken before the wait, while the strip surely exists; it turns null if the strip is deleted
  // during the wait, when touching a member would be invalid.
  QPointer<PpPickPhotoInfoBar> self(this);
  QCoro::Task<std::int64_t> loading = shootTimes.get(std::move(path));
  const std::int64_t shootTimeMs = co_await loading;
  // A strip removed meanwhile stores nothing; the cache has kept the value.
  if (!self) co_return;
  _shootTimeMs = shootTimeMs;
  _showTexts();
}

void PpPickPhotoInfoBar::_showTexts() {
  // One inset goes on each side: a strip 200 wide leaves 188 for the text.
  const int textWidth = width() - 2 * kSideInset;
  setElided(_nameLabel, _fileName, textWidth);
  setElided(_detailLabel, detailText(), textWidth);
}

void PpPickPhotoInfoBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Cutting again from the full strings lets a widened strip show letters that a narrower one had
  // dropped.
  _showTexts();
}

void PpPickPhotoInfoBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient shade(0, 0, 0, height());
  shade.setColorAt(0, QColor(0, 0, 0, 0));
  shade.setColorAt(1, QColor(0, 0, 0, qRound(255 * 0.82)));
  // Across the cell's bottom edge: its bottom corners are rounded as the cell's.
  QPainterPath shape;
  // The shape starts 8 above the strip and is 60 high for a strip of 52, so its upper rounded
  // corners fall outside the widget and are clipped; only the lower two show.
  shape.addRoundedRect(QRectF(0, -kBottomCornerRadius, width(), height() + kBottomCornerRadius), kBottomCornerRadius,
                       kBottomCornerRadius);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(shape, shade);
}
