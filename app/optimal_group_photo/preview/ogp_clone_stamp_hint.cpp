/*
 * Chooses the hint for the active tool and paints it on a rounded plate. The text function looks
 * at the overlay's inputs and yields nothing when no hint is due; the widget knows just the text
 * it was given. Its preferred size follows from that text, and whoever places the widget has to
 * ask for it after setting the text.
 */
#include "optimal_group_photo/preview/ogp_clone_stamp_hint.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kOgpHintFontPixels = 15;
constexpr double kOgpHintLineHeight = 1.35;
constexpr int kOgpHintPaddingX = 14;
constexpr int kOgpHintPaddingY = 8;
constexpr double kOgpHintCornerRadius = 8;
constexpr QRgb kOgpHintText = qRgba(255, 255, 255, 245);   // white at 96 %
constexpr QRgb kOgpHintPlate = qRgba(0, 0, 0, 179);        // black at 70 %

QFont hintFont() {
  QFont font;
  font.setPixelSize(kOgpHintFontPixels);
  font.setWeight(QFont::Medium);
  return font;
}

}  // namespace

std::optional<QString> ogpCloneStampHintText(const OgpCloneStampOverlayInputs& inputs) {
  // Checked before the tool, so a switched-off overlay shows no hint whatever else is absent.
  if (!inputs.enabled) return std::nullopt;
  switch (inputs.tool) {
    case OgpRetouchTool::eraser:
      if (inputs.eraserBaseImage.isNull()) return QStringLiteral("沿接缝轻涂，露出底图");
      return std::nullopt;
    case OgpRetouchTool::blur:
      // Blur strokes soften the preview when no blur source of their own is given.
      if (inputs.blurSourceImage.isNull() && inputs.previewImage.isNull()) return QStringLiteral("中间图加载中…");
      return std::nullopt;
    case OgpRetouchTool::cloneStamp:
      // The hint goes away as soon as a source is set, the same condition that lets a clone stroke
      // begin.
      if (!inputs.cloneSource) return QStringLiteral("按住 Alt 点击设置取样点");
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

OgpCloneStampHint::OgpCloneStampHint(QWidget* parent) : QWidget(parent) {
  // The plate lies over the photo, so a press on it has to reach the widget below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
}

void OgpCloneStampHint::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  // The text's width decides the preferred size, so a layout must be told of the change as well as
  // the painter.
  updateGeometry();
  update();
}

QSize OgpCloneStampHint::sizeHint() const {
  const QFontMetrics metrics(hintFont());
  // 15 × 1.35 = 20.25 rounds to 20, and with 8 above and below the plate is 36 high. The width is
  // the text's advance plus 28.
  const int lineHeight = qRound(kOgpHintFontPixels * kOgpHintLineHeight);
  return QSize(metrics.horizontalAdvance(_text) + 2 * kOgpHintPaddingX, lineHeight + 2 * kOgpHintPaddingY);
}

void OgpCloneStampHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kOgpHintPlate));
  painter.drawRoundedRect(QRectF(rect()), kOgpHintCornerRadius, kOgpHintCornerRadius);
  painter.setFont(hintFont());
  // The pen was turned off for the plate and must be set again, or the text would not show.
  painter.setPen(QColor::fromRgba(kOgpHintText));
  painter.drawText(rect(), Qt::AlignCenter, _text);
}
