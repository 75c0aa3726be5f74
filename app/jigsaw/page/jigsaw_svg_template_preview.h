// The interactive preview of an SVG jigsaw: the template's art stretched over the canvas with the slot
// elements of filled slots hidden, and each photo clipped to its slot's outline. Gestures are those of the
// grid preview with outlines in place of cells. The art is rasterised by the export's rasteriser.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"
#include "jigsaw/page/jigsaw_preview_input.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"

class DecodedImageCache;
class JigsawActionColumn;
class JigsawToolController;

class APP_EXPORT JigsawSvgTemplatePreview : public QWidget {
  Q_OBJECT

 public:
  using FetchSvg = std::function<QCoro::Task<std::expected<QString, QString>>(QString url)>;

  JigsawSvgTemplatePreview(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                           FetchSvg fetchSvg, QWidget* parent = nullptr);
  ~JigsawSvgTemplatePreview() override;

  // The drawing scale and the canvas in the preview; the slot's outline there.
  double drawingScale() const;
  QRectF canvas() const;
  QPainterPath slotOutline(int position) const;
  // The art as drawn now (slot elements of filled slots hidden); none while it loads.
  const std::optional<QString>& modifiedArt() const { return _modifiedText; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  const SvgLayout* parsedLayout() const;
  std::optional<int> slotAt(QPointF point) const;
  void trackDropTarget(QPointF at);
  void followTemplate();
  void modifyArt();
  QCoro::Task<> loadArt(QString templateId, SvgLayout layout);
  void paintArt(QPainter& painter, const QRectF& canvas);
  void paintSlots(QPainter& painter) const;
  void paintLoading(QPainter& painter, const QRectF& area) const;
  void placeActions();

  JigsawToolController& _controller;
  DecodedImageCache& _images;
  JigsawPreviewInput _input;
  FetchSvg _fetchSvg;
  std::optional<JigsawPreviewGesture> _gesture;
  JigsawActionColumn* _actions = nullptr;
  // The art layer: kept while the same template stays selected.
  QString _artTemplateId;
  bool _artLoading = false;
  std::optional<QString> _artText;
  std::optional<QString> _modifiedText;
  qsizetype _photoCountAtChange = 0;
  QImage _artRaster;
  QString _artRasterKey;
  DetachedTasks _work;
};
