/*
 * Splits the tile between child labels and a hand-painted ground: the constructor lays out the
 * texts once from the package, and paintEvent draws everything behind them. The two fit together
 * only through shared numbers, as the layout's margins match the rect from coupon() and the stub
 * widget is as wide as the painted stub. A selection change goes from setSelected to _easing,
 * whose ticks write _selection and ask for a repaint, so the colours and alphas follow that one
 * number. The texts are not refreshed afterwards; a changed package needs a new tile.
 */
#include "pick_photo/page/package/pp_upsell_package_pick_tile.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "pick_photo/page/remark/pp_wrap_layout.h"
#include "pick_photo/page/package/pp_package_texts.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

constexpr QColor kDialogGround(0x18, 0x18, 0x1A);
constexpr QColor kAccent(0x00, 0xE6, 0x4B);
constexpr int kSideMargin = 4;  // room for the glow

// The style passed in must end with a semicolon, since the background rule is appended to it. A
// transparent background lets the painted coupon show behind the text.
QLabel* tileLabel(const QString& text, const QString& style, QWidget* parent) {
  auto* shown = new QLabel(text, parent);
  shown->setTextFormat(Qt::PlainText);  // a package's name and services as typed
  shown->setStyleSheet(style + QStringLiteral(" background: transparent;"));
  return shown;
}

// %1 stands twice in the style and arg() fills both places, so text and border share the colour.
QLabel* badge(const QString& text, const QString& colour, QWidget* parent) {
  auto* shown = tileLabel(QStringLiteral("● ") + text,
                      QStringLiteral("color: %1; border: 1px solid %1; border-radius: 4px; padding: 0 4px; font-size: 10pt;")
                          .arg(colour),
                      parent);
  shown->setObjectName(QStringLiteral("ppPackageBadge"));
  return shown;
}

}  // namespace

// For a height of 20 the dashes run 2 to 6, 10 to 14 and 18 to 20, the last one cut by std::min.
// The loop stops when 1 or less is left, so a height of 3 or less gives no dash at all.
std::vector<QLineF> ppCouponGapDashes(double height) {
  std::vector<QLineF> dashes;
  const double x = 1;  // half the strip's width
  for (double y = 2; y < height - 1; y += 8) dashes.emplace_back(x, y, x, std::min(y + 4, height));
  return dashes;
}

void PpCouponGapDashesPainter::paint(QPainter& painter, const QRectF& strip) const {
  painter.save();
  // The dashes are measured from the strip's own corner, so the painter moves there; save and
  // restore keep that shift, and the pen, from the caller's next drawing.
  painter.translate(strip.topLeft());
  QPen pen(_colour, 1.2);
  // Round caps add half the pen width at each end: a dash of 4 shows about 5.2 long, with a gap of
  // about 2.8.
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  for (const QLineF& dash : ppCouponGapDashes(strip.height())) painter.drawLine(dash);
  painter.restore();
}

// _selection starts at its final value, so a tile created as selected shows the full look at once
// instead of easing in.
PpUpsellPackagePickTile::PpUpsellPackagePickTile(const PpProjectUpsellPackage& package, bool selected,
                                                 std::function<void()> onTap, QWidget* parent)
    : PpHoverTapWidget(std::move(onTap), parent), _packageId(package.id), _selected(selected),
      _selection(selected ? 1 : 0) {
  setObjectName(QStringLiteral("ppUpsellPackagePickTile"));
  _easing = new QVariantAnimation(this);
  _easing->setDuration(180);
  _easing->setEasingCurve(QEasingCurve::OutCubic);
  connect(_easing, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _selection = value.toDouble();
    update();
  });

  // The same margins that coupon() takes off, which keeps the labels inside the painted shape.
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kSideMargin, kMargin, kSideMargin, kMargin);
  row->setSpacing(0);

  auto* stub = new QWidget(this);
  stub->setFixedWidth(kStubWidth);
  auto* stubColumn = new QVBoxLayout(stub);
  stubColumn->addStretch(1);
  auto* count = tileLabel(QString::number(package.photoCount),
                      QStringLiteral("color: white; font-size: 26pt; font-weight: bold;"), stub);
  count->setObjectName(QStringLiteral("ppPackagePhotoCount"));
  stubColumn->addWidget(count, 0, Qt::AlignHCenter);
  stubColumn->addWidget(tileLabel(QStringLiteral("张照片"), QStringLiteral("color: rgba(255,255,255,220); font-size: 11pt;"), stub),
                        0, Qt::AlignHCenter);
  stubColumn->addStretch(1);
  row->addWidget(stub);

  auto* body = new QWidget(this);
  auto* bodyRow = new QHBoxLayout(body);
  bodyRow->setContentsMargins(14, 12, 14, 12);
  bodyRow->setSpacing(12);
  auto* details = new QVBoxLayout;
  details->setSpacing(6);
  // Any non-zero flag counts, and a package with both flags shows both badges, the required one
  // first.
  if (package.isRequired != 0 || package.isRecommended != 0) {
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    if (package.isRequired != 0) badges->addWidget(badge(QStringLiteral("必选"), QStringLiteral("#FF4D4F"), body));
    if (package.isRecommended != 0) badges->addWidget(badge(QStringLiteral("推荐"), QStringLiteral("#FFB020"), body));
    badges->addStretch(1);
    details->addLayout(badges);
  }
  // Created empty because cutting the name to its two lines needs this label's own font metrics.
  auto* name = tileLabel(QString(), QStringLiteral("color: white; font-size: 13pt; font-weight: bold;"), body);
  name->setObjectName(QStringLiteral("ppPackageName"));
  name->setText(ppTwoLineText(package.name, name->fontMetrics(), kNameWidth));
  details->addWidget(name);
  if (!package.services.isEmpty()) {
    details->addWidget(tileLabel(QStringLiteral("附赠服务："), QStringLiteral("color: rgba(255,255,255,128); font-size: 10pt;"), body));
    auto* chips = new PpWrapLayout(5);
    // With 7 services the tile shows 5 chips and "+2"; with exactly 5 the counter is left out.
    const int shown = std::min<int>(static_cast<int>(package.services.size()), kMaxServiceChips);
    for (int index = 0; index < shown; ++index) {
      auto* chip = tileLabel(QString(), QStringLiteral("color: rgba(255,255,255,200); border: 1px solid rgba(255,255,255,60); "
                                                   "border-radius: 4px; padding: 0 4px; font-size: 10pt;"),
                         body);
      chip->setObjectName(QStringLiteral("ppPackageServiceChip"));
      chip->setText(chip->fontMetrics().elidedText(package.services[index], Qt::ElideRight, 120));
      chips->addWidget(chip);
    }
    if (package.services.size() > kMaxServiceChips) {
      auto* more = tileLabel(u'+' + QString::number(package.services.size() - kMaxServiceChips),
                         QStringLiteral("color: rgba(255,255,255,160); font-size: 10pt;"), body);
      more->setObjectName(QStringLiteral("ppPackageMoreServices"));
      chips->addWidget(more);
    }
    details->addLayout(chips);
  }
  bodyRow->addLayout(details, 1);

  auto* price = new QHBoxLayout;
  price->setSpacing(6);
  // A missing strike price and one of zero are treated alike: nothing is struck through.
  if (package.strikePriceCents && *package.strikePriceCents > 0) {
    auto* strike = tileLabel(ppYuanText(*package.strikePriceCents),
                         QStringLiteral("color: rgba(255,255,255,110); font-size: 11pt; text-decoration: line-through;"), body);
    strike->setObjectName(QStringLiteral("ppPackageStrikePrice"));
    price->addWidget(strike, 0, Qt::AlignBottom);
  }
  auto* amount = tileLabel(ppYuanText(package.priceCents),
                       QStringLiteral("color: #FF6A3D; font-size: 20pt; font-weight: bold;"), body);
  amount->setObjectName(QStringLiteral("ppPackagePrice"));
  price->addWidget(amount, 0, Qt::AlignBottom);
  bodyRow->addLayout(price);
  row->addWidget(body, 1);
}

// Repeating the current state returns early and does not restart the easing. Starting from the
// _selection reached so far keeps a quick reversal smooth: switched off at 0.6, the look runs from
// 0.6 to 0, again over the full duration.
void PpUpsellPackagePickTile::setSelected(bool selected) {
  if (selected == _selected) return;
  _selected = selected;
  _easing->stop();
  _easing->setStartValue(_selection);
  _easing->setEndValue(selected ? 1.0 : 0.0);
  _easing->start();
}

// Painting and tapsAt share this rect, so the margin with its glow is no tap area. A tile of 400
// by 100 has a coupon of 392 by 88 at (4, 6).
QRectF PpUpsellPackagePickTile::coupon() const {
  return QRectF(rect()).adjusted(kSideMargin, kMargin, -kSideMargin, -kMargin);
}

void PpUpsellPackagePickTile::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = coupon();
  // Blends a value of the two looks by _selection: mix(18, 28) is 23 at 0.5.
  const auto mix = [this](int unselected, int selected) {
    return static_cast<int>(unselected + (selected - unselected) * _selection);
  };
  // The glow when selected, a dark shadow when not.
  for (int ring = 4; ring >= 1; --ring) {
    QColor halo = _selection > 0.5 ? kAccent : QColor(0, 0, 0);
    // Rings fade outwards: when selected, ring 1 gets 28 * 4 / 4 = 28 and ring 4 gets 28 * 1 / 4 =
    // 7. The alpha eases, while the hue flips once past the halfway point. Ring 4 lies 4 px
    // outside the box, which uses up kSideMargin, so a further ring would be clipped at the sides.
    halo.setAlpha(mix(18, 28) * (5 - ring) / 4);
    painter.setPen(QPen(halo, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(-ring, -ring, ring, ring), 10 + ring, 10 + ring);
  }
  QPainterPath shape;
  shape.addRoundedRect(box, 10, 10);
  painter.fillPath(shape, hovered() ? QColor(0x2E, 0x2E, 0x32) : QColor(0x26, 0x26, 0x29));

  const QRectF stub(box.left(), box.top(), kStubWidth, box.height());
  QLinearGradient gradient(hovered() ? stub.bottomRight() : stub.topLeft(), hovered() ? stub.topLeft() : stub.bottomRight());
  gradient.setColorAt(0, QColor(0xFF, 0x4D, 0x3A));
  gradient.setColorAt(1, QColor(0xFF, 0x9A, 0x3C));
  QPainterPath stubShape;
  stubShape.addRect(stub);
  // Intersecting with the rounded shape keeps the stub's left corners round and its right edge
  // straight at the seam.
  painter.fillPath(shape.intersected(stubShape), gradient);

  const double seamX = box.left() + kStubWidth;
  // The strip starts 1 left of the seam, so the dashes' x of 1 falls exactly on it.
  _dashes.paint(painter, QRectF(seamX - 1, box.top(), 2, box.height()));

  QColor border = kAccent;
  border.setAlphaF(0.9 * _selection);
  QColor faint(255, 255, 255, mix(26, 0));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(faint, 1));
  // Each border is inset by half its pen width, 0.5 here and 1 for the green one, so the strokes
  // stay inside the box. This one fades out as the green one fades in.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  if (_selection > 0) {
    painter.setPen(QPen(border, 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 10, 10);
  }
  // The notches tear the border too.
  painter.setPen(Qt::NoPen);
  // The notches are circles of radius 7 in the ground colour, not real holes, so they blend in
  // only on a background of that colour. They come last, or the borders would run across them.
  painter.setBrush(kDialogGround);
  painter.drawEllipse(QPointF(seamX, box.top()), kNotch / 2.0, kNotch / 2.0);
  painter.drawEllipse(QPointF(seamX, box.bottom()), kNotch / 2.0, kNotch / 2.0);
}
