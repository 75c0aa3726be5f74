/*
 * Sends both events synchronously, so the mime data on the stack outlives their handlers, and
 * leaves the drop out when the enter event was not accepted.
 */
#include "desktop_drop.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

bool dropFolderOn(QWidget& target, const QString& folder) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(folder)});
  const QPoint at = target.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&target, &drop);
  return true;
}
