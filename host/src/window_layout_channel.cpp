/*
 * Checks a request in a fixed order, first the window, then the method name, then the arguments,
 * and only then touches the window. A refused call therefore leaves the window as it was. Accepted
 * sizes are rounded to whole pixels and mean the content, without the frame.
 */
#include "window_layout_channel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVariantMap>

#include <cmath>
#include <optional>

namespace errors = window_layout_errors;

namespace {

// Gives a value only for a finite double or float above zero. Integers are refused as well: 780
// fails where 780.0 passes.
std::optional<double> floatingArgument(const QVariantMap& arguments, const QString& name) {
  const auto value = arguments.constFind(name);
  if (value == arguments.constEnd()) return std::nullopt;
  const int type = value->typeId();
  if (type != QMetaType::Double && type != QMetaType::Float) return std::nullopt;
  const double number = value->toDouble();
  if (!std::isfinite(number) || number <= 0) return std::nullopt;
  return number;
}

QScreen* screenFor(const QWidget& window) {
  if (QScreen* own = window.screen()) return own;
  if (QScreen* primary = QGuiApplication::primaryScreen()) return primary;
  const auto screens = QGuiApplication::screens();
  return screens.isEmpty() ? nullptr : screens.first();
}

void setFrameCentered(QWidget& window, QSize content) {
  if (window.isFullScreen() || window.isMaximized()) window.showNormal();
  // A fixed-size window must still take the new size; the app sets its limits again afterwards.
  window.setMinimumSize(window.minimumSize().boundedTo(content));
  // Qt keeps a resize within the limits, so a window fixed at 300 x 200 could not grow to 500 x
  // 300 without this.
  window.setMaximumSize(window.maximumSize().expandedTo(content));
  const QSize decoration = window.frameGeometry().size() - window.geometry().size();
  // The frame is what gets centred, but setGeometry takes the content's position, so this offset
  // is added back at the end.
  const QPoint contentOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
  QScreen* screen = screenFor(window);
  if (screen == nullptr) {  // nowhere to centre: only the size changes
    window.resize(content);
    return;
  }
  const QRect available = screen->availableGeometry();
  // For an available width of 1920 from x = 0, content of 640 and no decoration, this gives (1920
  // - 640) / 2 = 640. Dividing by 2.0 keeps the half pixel for the rounding below.
  const double x = available.x() + (available.width() - (content.width() + decoration.width())) / 2.0;
  const double y = available.y() + (available.height() - (content.height() + decoration.height())) / 2.0;
  const QPoint frameOrigin(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
  window.setGeometry(QRect(frameOrigin + contentOffset, content));
}

}  // namespace

MethodChannels::Handler windowLayoutHandler(QWidget* window) {
  return [window = QPointer<QWidget>(window)](const QString& method, const QVariant& arguments) {
    if (!window) return MethodReply::error(errors::kNoWindow, errors::kNoWindowMessage);
    if (method != QLatin1String(host_channels::kSetFrameCentered)) return MethodReply::notImplemented();
    if (arguments.typeId() != QMetaType::QVariantMap) return MethodReply::error(errors::kBadArgs, errors::kBadArgsMessage);
    const QVariantMap map = arguments.toMap();
    const auto width = floatingArgument(map, QStringLiteral("width"));
    const auto height = floatingArgument(map, QStringLiteral("height"));
    if (!width || !height) return MethodReply::error(errors::kBadArgs, errors::kBadArgsMessage);
    setFrameCentered(*window, QSize(static_cast<int>(std::lround(*width)), static_cast<int>(std::lround(*height))));
    return MethodReply::success();
  };
}
