// What the long image and PSD previews share: the controller and decoded photos they draw from, the press
// under way and its ending, the action column beside the selection, the hands-free double click and the
// auto-scale stored after a frame.
#pragma once

#include <QWidget>

#include <optional>

#include "app_export.h"
#include "jigsaw/page/jigsaw_preview_input.h"
#include "utils/file_pickers.h"

class DecodedImageCache;
class JigsawActionColumn;
class JigsawToolController;

class APP_EXPORT JigsawPreviewView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDisplayDecodeWidth = 1000;

 protected:
  JigsawPreviewView(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers, QWidget* parent);
  ~JigsawPreviewView() override;

  // Where the action column stands, or none to hide it.
  virtual std::optional<QPoint> actionsAt() const = 0;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  // Stores the fit scale after the current frame while the controller asks for one.
  void scheduleAutoScale(double percent);
  std::optional<QImage> displayPhoto(int index) const;

  JigsawToolController& _controller;
  DecodedImageCache& _images;
  std::optional<JigsawPreviewGesture> _gesture;
  JigsawPreviewInput _input;

 private:
  void rebuild();
  void placeActions();

  JigsawActionColumn* _actions = nullptr;
};
