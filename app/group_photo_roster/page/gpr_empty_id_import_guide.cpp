/*
 * Shows a row of three cards joined by two pulsing arrows, above a box of import instructions. An
 * endless animation supplies a phase, which gprFlowArrowOpacity turns into the opacity of both
 * arrows. A press on a card travels through its pressed signal to the caller's callback, together
 * with the menu controller of the same index. setFlowActive switches the whole guide: it dims or
 * restores cards, text and border, and starts or stops the pulse.
 */
#include "group_photo_roster/page/gpr_empty_id_import_guide.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/app_style.h"

namespace {

// Three cards, two arrows and four gaps of 4 take 3 × 86 + 2 × 22 + 16 = 318 pixels, just inside
// the 320 of the column; a wider card would not fit.
constexpr QSize kCardSize{86, 92};
constexpr QSize kArrowSize{22, 22};
constexpr int kCardRadius = 10;

// Scales the colour's own alpha, so a translucent colour fades in proportion: 255 becomes 102.
// fromRgba is needed because the QColor constructor taking a QRgb ignores alpha.
QColor faded(QRgb rgba, bool dimmed) {
  QColor colour = QColor::fromRgba(rgba);
  if (dimmed) colour.setAlphaF(colour.alphaF() * 0.4);
  return colour;
}

QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  return curve;
}

void drawPortrait(QPainter& painter, QRectF frame) {
  painter.drawRoundedRect(frame, 3, 3);
  const double r = frame.width() * 0.2;
  painter.drawEllipse(QPointF(frame.center().x(), frame.top() + frame.height() * 0.38), r, r);
  painter.drawArc(QRectF(frame.left() + frame.width() * 0.2, frame.top() + frame.height() * 0.62, frame.width() * 0.6,
                         frame.height() * 0.6),
                  0, 180 * 16);
}

// Strokes only, in the pen the caller has set; the offsets are pixels from the centre, and the
// widest drawing, the two portraits with their plus, reaches from -17 to 21.
void drawIcon(QPainter& painter, GprFlowCard::Icon icon, QPointF centre) {
  switch (icon) {
    case GprFlowCard::Icon::groupPhoto:
      for (int i = -1; i <= 1; ++i) painter.drawEllipse(centre + QPointF(i * 9, i == 0 ? -3 : 0), 5, 5);
      painter.drawRoundedRect(QRectF(centre.x() - 16, centre.y() - 12, 32, 24), 4, 4);
      break;
    case GprFlowCard::Icon::singlePhotos:
      drawPortrait(painter, QRectF(centre.x() - 17, centre.y() - 11, 14, 20));
      drawPortrait(painter, QRectF(centre.x() - 1, centre.y() - 11, 14, 20));
      painter.drawLine(centre + QPointF(15, -12), centre + QPointF(21, -12));
      painter.drawLine(centre + QPointF(18, -15), centre + QPointF(18, -9));
      break;
    case GprFlowCard::Icon::roster:
      painter.drawRoundedRect(QRectF(centre.x() - 12, centre.y() - 13, 24, 26), 3, 3);
      for (int i = 0; i < 3; ++i) painter.drawLine(centre + QPointF(-7, -6 + i * 6), centre + QPointF(7, -6 + i * 6));
      break;
  }
}

QLabel* line(const QString& text, int pixelSize, bool bold, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// The colour is written with its alpha, as plain name() would drop it and a dimmed text would look
// like an active one.
void setTextColour(QLabel* label, const QColor& colour) {
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour.name(QColor::HexArgb)));
}

}  // namespace

// Phase 0 to 1 brightens and 1 to 2 fades back along the same curve: 1.5 folds to 0.5 and gives
// the middle between the low opacity and 1. Phases 0 and 2 give the same value, so the loop has no
// jump; a negative phase counts as 0.
double gprFlowArrowOpacity(double phase) {
  const double wrapped = std::fmod(std::max(phase, 0.0), 2.0);
  const double forward = wrapped <= 1 ? wrapped : 2 - wrapped;
  static const QEasingCurve curve = easeInOut();
  return GprEmptyIdImportGuide::kArrowLowOpacity +
         (1 - GprEmptyIdImportGuide::kArrowLowOpacity) * curve.valueForProgress(forward);
}

GprFlowCard::GprFlowCard(Icon icon, const QString& text, bool dashed, QWidget* parent)
    : QFrame(parent), _icon(icon), _text(text), _dashed(dashed) {
  setFixedSize(kCardSize);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(text);
}

void GprFlowCard::setDimmed(bool dimmed) {
  _dimmed = dimmed;
  // A dimmed card takes no press and shows the ordinary pointer.
  setCursor(dimmed ? Qt::ArrowCursor : Qt::PointingHandCursor);
  update();
}

void GprFlowCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Drawn a pixel inside the widget so that the outline is not cut off at its edge; the icon and
  // the text below are placed from this 84 by 90 box.
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  if (_dashed) {
    QPen outline(faded(app_style::kAccentGreen, _dimmed), 1.2, Qt::DashLine);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
  } else {
    painter.setPen(QPen(faded(app_style::kBorder, _dimmed), 1));
    painter.setBrush(faded(app_style::kButtonBackground, _dimmed));
  }
  painter.drawRoundedRect(box, kCardRadius, kCardRadius);
  painter.setPen(QPen(faded(app_style::kAccentGreen, _dimmed), 1.6));
  painter.setBrush(Qt::NoBrush);
  drawIcon(painter, _icon, QPointF(box.center().x(), box.top() + 32));
  painter.setPen(faded(app_style::kText, _dimmed));
  QFont font = painter.font();
  font.setPixelSize(13);
  painter.setFont(font);
  painter.drawText(QRectF(box.left(), box.top() + 56, box.width(), 24), Qt::AlignCenter, _text);
}

// Counts as a press only if the left button is let go inside the card, so dragging off it before
// the release cancels.
void GprFlowCard::mouseReleaseEvent(QMouseEvent* event) {
  if (!_dimmed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT pressed();
  }
  QFrame::mouseReleaseEvent(event);
}

GprFlowArrow::GprFlowArrow(QWidget* parent) : QWidget(parent) { setFixedSize(kArrowSize); }

void GprFlowArrow::setOpacity(double opacity) {
  _opacity = opacity;
  update();
}

void GprFlowArrow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(_opacity);
  painter.setPen(QPen(QColor::fromRgba(app_style::kAccentGreen), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF c = QRectF(rect()).center();
  painter.drawPolyline(QPolygonF{c + QPointF(-4, -7), c + QPointF(4, 0), c + QPointF(-4, 7)});
}

// _flowActive starts as the opposite of the wanted state, because setFlowActive returns early when
// nothing changes and would otherwise skip the first styling. That call comes last since it
// reaches the cards, arrows, lines and box built before it.
GprEmptyIdImportGuide::GprEmptyIdImportGuide(bool flowActive, MenuControllers menuControllers, OnCardTap onCardTap,
                                             QWidget* parent)
    : QWidget(parent), _flowActive(!flowActive), _menuControllers(menuControllers), _onCardTap(std::move(onCardTap)) {
  _flow = new QVariantAnimation(this);
  _flow->setStartValue(0.0);
  _flow->setEndValue(2.0);
  // The phase covers 2 units in two periods, so brightening and fading take one period each.
  _flow->setDuration(2 * kFlowPeriodMs);
  _flow->setLoopCount(-1);
  connect(_flow, &QVariantAnimation::valueChanged, this, [this] { _applyOpacity(); });
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 16, 0, 16);
  column->setSpacing(20);
  column->addWidget(_buildFlowRow(), 0, Qt::AlignHCenter);
  column->addWidget(_buildInstructions());
  setFlowActive(flowActive);
}

// Ends the pulse while the arrows its ticks write to still exist.
GprEmptyIdImportGuide::~GprEmptyIdImportGuide() { _flow->stop(); }

QWidget* GprEmptyIdImportGuide::_buildFlowRow() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);  // three cards and two arrows within the panel's 320-pixel column
  _cards = {new GprFlowCard(GprFlowCard::Icon::groupPhoto, QStringLiteral("合影"), false, row),
            new GprFlowCard(GprFlowCard::Icon::singlePhotos, QStringLiteral("导入单人照"), true, row),
            new GprFlowCard(GprFlowCard::Icon::roster, QStringLiteral("匹配名单"), false, row)};
  _arrows = {new GprFlowArrow(row), new GprFlowArrow(row)};
  for (std::size_t i = 0; i < _cards.size(); ++i) {
    if (i > 0) layout->addWidget(_arrows[i - 1], 0, Qt::AlignVCenter);
    layout->addWidget(_cards[i]);
    connect(_cards[i], &GprFlowCard::pressed, this, [this, i] {
      // Card and controller share an index; a card whose controller is null does nothing when
      // pressed.
      if (_flowActive && _onCardTap && _menuControllers[i]) _onCardTap(*_menuControllers[i], *_cards[i]);
    });
  }
  return row;
}

QWidget* GprEmptyIdImportGuide::_buildInstructions() {
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("gprGuideInstructions"));
  _instructions = card;
  auto* layout = new QVBoxLayout(card);
  layout->setContentsMargins(16, 14, 16, 14);
  layout->setSpacing(6);
  // Each label is also kept in _lines, where setFlowActive finds it to recolour; one added to the
  // layout alone would not dim.
  const auto add = [&](QLabel* label) {
    layout->addWidget(label);
    _lines.push_back(label);
  };
  add(line(QStringLiteral("ⓘ 单人照导入说明"), 14, true, card));
  const std::pair<const char*, const char*> ways[] = {
      {"方式一：按文件名", "文件名即姓名，如「张三.jpg」→「张三」"},
      {"方式二：OCR命名", "拍摄带有名牌的照片：姓名可手写（推荐打印）"},
      {"方式三：命名Excel", "使用标题栏「协助命名」导出表格，对方填姓名后在此选「命名Excel」导入"},
      {"其他要求", "单人照避免戴墨镜或口罩、避免大角度侧脸或遮挡"},
  };
  for (const auto& [title, requirement] : ways) {
    add(line(QString::fromUtf8(title), 13, true, card));
    // The mark in the accent colour, the requirement in the text colour.
    QLabel* requirementLine = line(QStringLiteral("<span style=\"color: %1;\">✓</span> %2")
                                       .arg(QColor::fromRgba(app_style::kAccentGreen).name(),
                                            QString::fromUtf8(requirement).toHtmlEscaped()),
                                   12, false, card);
    // The format is set outright, not left to Qt's detection; escaping the requirement above keeps
    // its characters from being read as markup.
    requirementLine->setTextFormat(Qt::RichText);
    add(requirementLine);
  }
  return card;
}

void GprEmptyIdImportGuide::setFlowActive(bool active) {
  if (active == _flowActive) return;
  // Stored before the animation is touched, since resetting its time can emit valueChanged and so
  // run _applyOpacity, which reads this flag.
  _flowActive = active;
  for (GprFlowCard* card : _cards) card->setDimmed(!active);
  for (QLabel* label : _lines) setTextColour(label, faded(app_style::kText, !active));
  // The selector limits the border to the box itself; a bare rule would pass down to the labels
  // inside.
  _instructions->setStyleSheet(QStringLiteral("#gprGuideInstructions { border: 1px solid %1; border-radius: 10px; }")
                                   .arg(faded(app_style::kBorder, !active).name(QColor::HexArgb)));
  if (active) {
    // The pulse starts again from its beginning.
    _flow->stop();
    _flow->setCurrentTime(0);
    _flow->start();
  } else {
    _flow->stop();
    _flow->setCurrentTime(0);
  }
  // Needed even after the reset: if the animation already stood at 0, no valueChanged comes and
  // the arrows would keep their former opacity.
  _applyOpacity();
}

// While inactive the arrows get a fixed opacity, whatever value the stopped animation holds.
void GprEmptyIdImportGuide::_applyOpacity() {
  const double opacity = _flowActive ? gprFlowArrowOpacity(_flow->currentValue().toDouble()) : kDimmedArrowOpacity;
  for (GprFlowArrow* arrow : _arrows) arrow->setOpacity(opacity);
}
