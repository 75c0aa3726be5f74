// The parts of a photo list's display-options flyout: labelled rows, segmented bars and their segment
// buttons. Each list tool builds its flyout's rows from these, so the flyouts look and behave alike.
#pragma once

#include <QAbstractButton>
#include <QString>

#include <functional>
#include <vector>

#include "app_export.h"

class QPainter;
class QRectF;
class QVariantAnimation;

// Draws a segment's small glyph into the box in the colour.
using SegmentGlyph = std::function<void(QPainter&, const QRectF& box, const QColor& colour)>;

// One choice of a segmented bar: a glyph and a text on a 26-high face, filled green when selected, faintly
// lit while hovered. Clicking runs the action.
class APP_EXPORT PickListSegmentButton : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kFaceHeight = 26;

  PickListSegmentButton(SegmentGlyph glyph, const QString& text, std::function<void()> action, bool selected,
                    QWidget* parent = nullptr);

  bool isSelected() const { return _selected; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void _lightTo(qreal hover);

  SegmentGlyph _glyph;
  bool _selected;
  qreal _hover = 0;  // 0 resting … 1 hovered
  QVariantAnimation* _light;
};

// A segment button showing the glyph and the text; `action` runs on a click.
APP_EXPORT PickListSegmentButton* pickListSegBtn(SegmentGlyph glyph, const QString& text, std::function<void()> action,
                                                 bool selected);
// The buttons in one row on a dark rounded box, each an equal share of the width.
APP_EXPORT QWidget* pickListSegmentBar(const std::vector<QWidget*>& buttons);
// A 44-wide label, then the control over the rest of the row.
APP_EXPORT QWidget* pickListFlyoutRow(QWidget* control, const QString& label);
