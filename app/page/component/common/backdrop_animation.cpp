/*
 * Loads one still picture at construction and paints it over black, placed by fittedRect with the
 * given fit and alignment. A missing or unreadable picture is only logged, and the widget then
 * stays black.
 */
#include "page/component/common/backdrop_animation.h"

#include <QDebug>
#include <QFile>
#include <QPainter>

#include "utils/app_install_paths.h"

BackdropAnimation::BackdropAnimation(ImageFit fit, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), _fit(fit), _alignment(alignment) {
  const QString path = AppInstallPaths::current().resourcesFolder() + QStringLiteral("/assets/images/login_bg.jpg");
  if (!QFile::exists(path) || !_still.load(path)) qDebug() << "背景图片不可用:" << path;
}

// Worked out from the current size on each call, so a resize leaves nothing stale.
QRectF BackdropAnimation::stillRect() const {
  if (_still.isNull()) return {};
  return fittedRect(QSizeF(_still.size()), QRectF(rect()), _fit, _alignment);
}

void BackdropAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (_still.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setClipRect(rect());
  painter.drawPixmap(stillRect(), _still, QRectF(_still.rect()));
}
