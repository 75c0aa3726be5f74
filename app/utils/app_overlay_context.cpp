#include "utils/app_overlay_context.h"

#include <QPointer>

namespace {

// The one registered home frame; QPointer forgets it when the widget is destroyed.
QPointer<QWidget>& registeredContext() {
  static QPointer<QWidget> context;
  return context;
}

}  // namespace

void registerAppOverlayContext(QWidget* homeFrame) { registeredContext() = homeFrame; }

QWidget* appOverlayContext() { return registeredContext().data(); }

qreal appOverlayPixelRatio() {
  const QWidget* context = appOverlayContext();
  return context != nullptr ? context->devicePixelRatioF() : 1.0;
}
