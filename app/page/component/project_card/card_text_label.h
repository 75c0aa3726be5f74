// A one-line label of a project card (its name, its details line, a badge) that keeps its text laid out
// between paints: a card wall repaints every card in view at each scroll step, and laying the same short
// texts out again each time costs more than the rest of the card. It draws what a QLabel draws for plain,
// unwrapped text; anything else (rich text, wrapping, a picture) it leaves to QLabel.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QStaticText>
#include <QString>
#include <QStyle>
#include <QTextLayout>

class CardTextLabel : public QLabel {
 public:
  explicit CardTextLabel(const QString& text = {}, QWidget* parent = nullptr) : QLabel(text, parent) {}

  // How often the text was laid out anew (once per change of text or font).
  int layouts() const { return _layouts; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QStaticText _laidOut;
  QString _laidOutText;
  QFont _laidOutFont;
  double _lineHeight = 0;
  bool _laidOutOnce = false;
  int _layouts = 0;
};

inline void CardTextLabel::paintEvent(QPaintEvent* event) {
  const QString shown = text();
  if (shown.isEmpty() || wordWrap() || textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(shown)) ||
      shown.contains(u'\n') || shown.contains(u'&') || indent() > 0) {
    QLabel::paintEvent(event);
    return;
  }
  if (!_laidOutOnce || _laidOutText != shown || _laidOutFont != font()) {
    _laidOut = QStaticText(shown);
    _laidOut.setTextFormat(Qt::PlainText);
    _laidOut.setPerformanceHint(QStaticText::AggressiveCaching);
    _laidOut.prepare(QTransform(), font());
    // The line's height as QLabel centres it by: the ascent and descent of the fonts its characters took
    // (a fallback for Chinese stands taller than the label's own font), not rounded.
    QTextLayout line(shown, font());
    line.beginLayout();
    const QTextLine first = line.createLine();
    line.endLayout();
    _lineHeight = first.isValid() ? first.ascent() + first.descent() : QFontMetricsF(font()).height();
    _laidOutText = shown;
    _laidOutFont = font();
    _laidOutOnce = true;
    ++_layouts;
  }
  QPainter painter(this);
  painter.setFont(font());
  const QPalette::ColorGroup group =
      !isEnabled() ? QPalette::Disabled : (isActiveWindow() ? QPalette::Active : QPalette::Inactive);
  painter.setPen(QPen(palette().brush(group, foregroundRole()), 0));
  // Where QLabel puts one line: in the contents rectangle less the margin, by the alignment.
  const QRectF box = QRectF(contentsRect()).adjusted(margin(), margin(), -margin(), -margin());
  // The laid-out line's size: its height is that of the fonts its characters took (a fallback for Chinese
  // stands taller than the label's own font).
  const QSizeF size(_laidOut.size().width(), _lineHeight);
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  double x = box.left();
  if (align & Qt::AlignRight) x = box.right() - size.width();
  else if (align & Qt::AlignHCenter) x = box.left() + (box.width() - size.width()) / 2;
  double y = box.top() + (box.height() - size.height()) / 2;
  if (align & Qt::AlignTop) y = box.top();
  else if (align & Qt::AlignBottom) y = box.bottom() - size.height();
  painter.drawStaticText(QPointF(x, y), _laidOut);
}
