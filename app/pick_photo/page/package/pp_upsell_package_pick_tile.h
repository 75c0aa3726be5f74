// One package of the chooser as a coupon: a gradient stub with the photo count, a torn seam of dashes with a
// notch at each end, and the body with badges, name, services and price. Selected tiles wear a green
// border and glow, eased in over 180 ms; a click hands the tile's tap to its owner.
#pragma once

#include <QColor>
#include <QLineF>
#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_packages.h"
#include "pick_photo/page/package/pp_hover_tap_widget.h"

class QVariantAnimation;

// The seam's dashes in a strip 2 wide and `height` high: 4 long, 4 apart, from 2 below the top, the last
// one cut at the bottom edge.
APP_EXPORT std::vector<QLineF> ppCouponGapDashes(double height);

// Paints the dashes of a seam in one colour, with round caps at a width of 1.2.
class APP_EXPORT PpCouponGapDashesPainter {
 public:
  explicit PpCouponGapDashesPainter(QColor colour) : _colour(colour) {}
  void paint(QPainter& painter, const QRectF& strip) const;
  QColor colour() const { return _colour; }

 private:
  QColor _colour;
};

class APP_EXPORT PpUpsellPackagePickTile final : public PpHoverTapWidget {
  Q_OBJECT

 public:
  static constexpr int kStubWidth = 120;
  static constexpr int kMargin = 6;       // above and below the neighbours
  static constexpr int kMaxServiceChips = 5;
  static constexpr int kNotch = 14;
  static constexpr int kNameWidth = 180;  // each of the name's two lines

  PpUpsellPackagePickTile(const PpProjectUpsellPackage& package, bool selected, std::function<void()> onTap,
                          QWidget* parent = nullptr);

  std::int64_t packageId() const { return _packageId; }
  bool selected() const { return _selected; }
  void setSelected(bool selected);
  // The coupon inside the tile's margins.
  QRectF coupon() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool tapsAt(QPointF point) const override { return coupon().contains(point); }

 private:
  std::int64_t _packageId = 0;
  bool _selected = false;
  double _selection = 0;  // 0 unselected look … 1 selected look
  QVariantAnimation* _easing = nullptr;
  PpCouponGapDashesPainter _dashes{QColor(255, 255, 255, 107)};
};
