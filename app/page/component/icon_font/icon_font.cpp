/*
 * Turns an icon's path data into SVG text, rasterises that with QSvgRenderer and paints the result
 * in a fixed square widget. Nothing is cached: each paint event renders again from the current
 * name, colour, size and screen ratio, so the setters only have to request a repaint.
 */
#include "page/component/icon_font/icon_font.h"

#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "page/component/icon_font/icon_documents.h"

IconFont::IconFont(IconNames name, double size, std::optional<QString> color, QWidget* parent)
    : QWidget(parent), _name(name), _size(size), _color(std::move(color)) {
  // Rounds up so that a fractional size is not clipped: 16.5 gives a 17 pixel square.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
}

void IconFont::setName(IconNames name) {
  _name = name;
  update();
}

void IconFont::setColor(std::optional<QString> color) {
  _color = std::move(color);
  update();
}

std::variant<IconNames, QString> IconFont::getIconNames(const QString& text) {
  for (int index = 0; index < kIconCount; ++index) {
    const auto name = static_cast<IconNames>(index);
    if (iconNameOf(name) == text) return name;
  }
  return text;
}

QString IconFont::getColor(const std::optional<QString>& color, const QString& defaultColor) {
  return color && !color->isEmpty() ? *color : defaultColor;
}

QString IconFont::svgText(IconNames name, const std::optional<QString>& color) {
  const IconDocument& document = iconDocument(name);
  QString text = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %1 1024">)")
                     .arg(document.viewBoxWidth);
  for (const IconPath& path : document.paths) {
    // The colour is written as given: a keyword such as "white" is as good as "#FFFFFF".
    const QString fill = getColor(color, QString::fromLatin1(path.defaultFill)).toHtmlEscaped();
    // Both values go in through one arg call, so a percent sign in the colour is not taken for a
    // placeholder.
    text += QStringLiteral(R"(<path d="%1" fill="%2"/>)").arg(QString::fromLatin1(path.data), fill);
  }
  text += QStringLiteral("</svg>");
  return text;
}

QPixmap IconFont::render(IconNames name, const std::optional<QString>& color, double size, qreal pixelRatio) {
  // At least 1, since a zero-sized pixmap is null and cannot be painted on.
  const int side = std::max(1, static_cast<int>(std::ceil(size * pixelRatio)));
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(svgText(name, color).toUtf8());
  const QSizeF box = renderer.viewBoxF().size();
  // The longer side fills the square. A 1792 by 1024 box at side 24 is drawn 24 by about 13.7,
  // starting about 5.1 from the top.
  const double scale = side / std::max(box.width(), box.height());
  const QSizeF drawn = box * scale;
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn));
  painter.end();
  // Set only after painting, because the coordinates above are device pixels and an earlier ratio
  // would scale them again.
  pixmap.setDevicePixelRatio(pixelRatio);
  return pixmap;
}

QSize IconFont::sizeHint() const {
  const int side = static_cast<int>(std::ceil(_size));
  return {side, side};
}

void IconFont::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, render(_name, _color, _size, devicePixelRatioF()));
}
