// Draws one of the app's icons as a square of `size` logical pixels. Given a colour, every path of the icon
// is filled with it (two-tone icons become one colour); without one each path keeps its own fill. A view
// box wider than high is fitted to the width and centred.
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <optional>
#include <variant>

#include "app_export.h"
#include "page/component/icon_font/icon_names.h"

class APP_EXPORT IconFont : public QWidget {
  Q_OBJECT

 public:
  IconFont(IconNames name, double size, std::optional<QString> color = std::nullopt, QWidget* parent = nullptr);

  IconNames name() const { return _name; }
  const std::optional<QString>& color() const { return _color; }
  double iconSize() const { return _size; }
  void setName(IconNames name);
  void setColor(std::optional<QString> color);

  // The icon named by `text`, or `text` itself when no icon has that name; an IconNames passes through.
  static std::variant<IconNames, QString> getIconNames(const QString& text);
  static IconNames getIconNames(IconNames name) { return name; }
  // The requested colour when present and not empty, else the path's own.
  static QString getColor(const std::optional<QString>& color, const QString& defaultColor);

  // The SVG text drawn for the icon with `color` written into every fill.
  static QString svgText(IconNames name, const std::optional<QString>& color);
  // The icon rendered at `size` logical pixels for a screen of `pixelRatio`.
  static QPixmap render(IconNames name, const std::optional<QString>& color, double size, qreal pixelRatio = 1);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IconNames _name;
  double _size;
  std::optional<QString> _color;
};
