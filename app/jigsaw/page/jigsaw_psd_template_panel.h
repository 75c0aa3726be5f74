// The PSD templates in PSD mode: an import box when there are none, else a two-column grid of an import
// tile and one square card per template (its preview above its name, the selected one outlined in green).
// A card selects its template; a right click opens rename and delete.
#pragma once

#include <QImage>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/psd_template_meta.h"
#include "utils/detached_tasks.h"

class AppFlyoutController;
class JigsawToolController;

class APP_EXPORT JigsawPsdTemplatePanel : public QWidget {
  Q_OBJECT

 public:
  explicit JigsawPsdTemplatePanel(JigsawToolController& controller, QWidget* parent = nullptr);
  ~JigsawPsdTemplatePanel() override;

  // Tile 0 is the import tile (or, without templates, the import box); tile k shows template k − 1.
  QRectF tileRect(int tile) const;
  AppFlyoutController& flyouts() const { return *_flyouts; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::optional<int> tileAt(QPointF point) const;
  void paintEmpty(QPainter& painter) const;
  void paintImportTile(QPainter& painter, const QRectF& box) const;
  void paintCard(QPainter& painter, const QRectF& box, const PsdTemplateMeta& meta) const;
  void showContextMenu(QPoint globalPos, const PsdTemplateMeta& meta);
  QCoro::Task<> confirmDelete(PsdTemplateMeta meta);
  QCoro::Task<> rename(PsdTemplateMeta meta);

  JigsawToolController& _controller;
  std::unique_ptr<AppFlyoutController> _flyouts;
  std::optional<int> _hovered;
  DetachedTasks _work;
};
