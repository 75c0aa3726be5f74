// The template list of the template jigsaw: every built-in grid and SVG template grouped by photo count,
// each a 52-pixel button framed green while selected (matched by id) and faintly while hovered. A click
// selects the template in the controller. It rebuilds whenever the controller notifies.
#pragma once

#include <QHash>
#include <QSet>
#include <QImage>
#include <QScrollArea>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_template.h"
#include "utils/detached_tasks.h"

class JigsawToolController;

using JigsawSvgTextFetch = std::function<QCoro::Task<std::expected<QString, QString>>(QString url)>;

class APP_EXPORT JigsawTemplateSelector : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kButtonSide = 52;

  JigsawTemplateSelector(JigsawToolController& controller, JigsawSvgTextFetch fetchSvg, QWidget* parent = nullptr);
  ~JigsawTemplateSelector() override;

  // The art of an SVG template's thumbnail once loaded.
  std::optional<QImage> svgArt(const QString& url) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void scheduleRebuild();
  void rebuild();
  void requestArt(const QString& url);
  QCoro::Task<> loadArt(QString url);

  JigsawToolController& _controller;
  JigsawSvgTextFetch _fetchSvg;
  QHash<QString, QImage> _art;
  QSet<QString> _requested;
  bool _rebuildQueued = false;
  DetachedTasks _loads;
};
