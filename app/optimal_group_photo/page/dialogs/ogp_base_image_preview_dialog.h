// A base candidate of the one-click dialog at full size: the stored photo in a pan-and-zoom view under its
// file name, over a dark barrier that closes it on a click.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_image_model.h"

class ZoomableViewport;
class QLabel;
class QToolButton;

// The last part of the photo's original path (its working file's when it has none), split at "/" or "\".
APP_EXPORT QString ogpBaseImagePreviewTitle(const OgpImageModel& photo);
// The box inside a window of `window`: 72 less each way, at least 120, at most the window.
APP_EXPORT QSize ogpBaseImagePreviewBoxSize(QSize window);

class APP_EXPORT OgpBaseImagePreview final : public QWidget {
  Q_OBJECT

 public:
  explicit OgpBaseImagePreview(const OgpImageModel& photo, QSize boxSize, QWidget* parent = nullptr);

  QLabel* titleLabel() const { return _title; }
  QToolButton* closeButton() const { return _close; }
  ZoomableViewport* viewport() const { return _viewport; }

 private:
  void _load(const QString& path);

  QLabel* _title = nullptr;
  QToolButton* _close = nullptr;
  ZoomableViewport* _viewport = nullptr;
};

// Opens the preview over the window of `context` and returns at once.
APP_EXPORT void ogpShowBaseImagePreviewDialog(QWidget* context, const OgpImageModel& photo);
