// A drop of local files delivered as the window delivers a drag: to the widget under the pointer that takes
// drops, or its nearest ancestor that does, first the drag's entry (which it must accept), then the drop.
#pragma once

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

namespace test_support {

// `at` in the coordinates of `window`.
inline void dropThroughWindow(QWidget* window, QPoint at, const QStringList& paths) {
  QWidget* receiver = window->childAt(at);
  while (receiver && !receiver->acceptDrops()) receiver = receiver->parentWidget();
  ASSERT_NE(receiver, nullptr) << "something under the pointer takes drops";
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  mime.setUrls(urls);
  const QPoint local = receiver->mapFrom(window, at);
  QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(local), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(receiver, &drop);
}

}  // namespace test_support
