// The brush cursor on a layer of its own over the strokes, so that hovering repaints only the cursor.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_cursor.h"

class APP_EXPORT OgpCloneStampCursorLayer : public QWidget {
  Q_OBJECT

 public:
  explicit OgpCloneStampCursorLayer(QWidget* parent = nullptr);
  // None draws nothing. Repaints only when the cursor's inputs change.
  void setCursorInputs(std::optional<OgpCloneStampCursorInputs> inputs);
  const std::optional<OgpCloneStampCursorInputs>& cursorInputs() const { return _inputs; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The part of the layer the cursor covers, in its own coordinates; empty when it draws nothing.
  QRect drawnArea() const;

  std::optional<OgpCloneStampCursorInputs> _inputs;
};
