// What the image split canvas shows inside its zoomable viewport: the photo stretched to its display box,
// the cut lines as dashed blue guides, the strip numbers, and while the guides may be moved a drag handle on
// each. Everything is laid out in display units and scaled with the zoom; a drag anywhere but on a handle
// is left to the viewport, which pans.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "photo_tools/data/image_split_geometry.h"

inline constexpr QRgb kSplitGuideBlue = 0xFF2B73EB;
inline constexpr double kSplitHandleThickness = 14;

// What the core shows, rebuilt by its dialog on every change.
struct PtSplitPreviewContent {
  QSizeF display;  // cw × ch
  PtSplitLines lines;
  PtSplitAxisMode axisMode = PtSplitAxisMode::Vertical;
  std::vector<double> stripCentres;
  bool interactive = true;
};

// The strip of one guide that takes its drags; movements are passed on in display units.
class APP_EXPORT PtSplitGuideHandle : public QWidget {
  Q_OBJECT

 public:
  PtSplitGuideHandle(bool verticalLine, int index, QWidget* parent);
  bool verticalLine() const { return _vertical; }
  int index() const { return _index; }

 Q_SIGNALS:
  // Screen pixels along the handle's axis since the last move.
  void dragged(bool verticalLine, int index, double screenDelta);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _vertical;
  int _index;
  std::optional<QPointF> _last;
};

class APP_EXPORT PtSplitPreviewCore : public QWidget {
  Q_OBJECT

 public:
  // Called with the line, its place in its list and the movement as a share of the display size.
  using OnGuideDrag = std::function<void(bool verticalLine, int index, double deltaNorm)>;

  PtSplitPreviewCore(OnGuideDrag onDrag, QWidget* parent = nullptr);

  void setPhoto(const QImage& photo);
  void showContent(PtSplitPreviewContent content);
  const PtSplitPreviewContent& content() const { return _content; }
  // The handles in stacking order, the last on top.
  const std::vector<PtSplitGuideHandle*>& handles() const { return _handles; }
  // Widget pixels per display unit: the zoom the viewport gives the core.
  double scale() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildHandles();
  void placeHandles();

  OnGuideDrag _onDrag;
  QPixmap _photo;
  PtSplitPreviewContent _content;
  std::vector<PtSplitGuideHandle*> _handles;
};
