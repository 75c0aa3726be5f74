// The small photo tools' start-up wiring: their home pane, and the jigsaw tool it opens as a dialog with its
// info bars over the home frame.
#pragma once

#include <qcoro/qcorotask.h>

#include <memory>

#include "page/home/custom_app_nav_pane.h"

class QWidget;
class ViewUtil;
struct AppToolContext;

class PhotoToolsWiring {
 public:
  explicit PhotoToolsWiring(const AppToolContext& context);
  ~PhotoToolsWiring();
  PhotoToolsWiring(const PhotoToolsWiring&) = delete;
  PhotoToolsWiring& operator=(const PhotoToolsWiring&) = delete;

  HomePaneBuilder pane();

 private:
  // The jigsaw tool over the window of `context`; completes when its dialog has closed.
  QCoro::Task<> openJigsawTool(QWidget* dialogParent);

  const AppToolContext& _context;
  std::unique_ptr<ViewUtil> _jigsawFeedback;
};
