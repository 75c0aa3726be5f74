// The roster's start-up wiring: its home pane, and the engine client and app-wide info bars its detail pages
// share, which outlive every roster page.
#pragma once

#include <memory>

#include "page/home/custom_app_nav_pane.h"

class GprDetailEngine;
class ViewUtil;
struct AppToolContext;

class GroupPhotoRosterWiring {
 public:
  explicit GroupPhotoRosterWiring(const AppToolContext& context);
  ~GroupPhotoRosterWiring();
  GroupPhotoRosterWiring(const GroupPhotoRosterWiring&) = delete;
  GroupPhotoRosterWiring& operator=(const GroupPhotoRosterWiring&) = delete;

  HomePaneBuilder pane();

 private:
  const AppToolContext& _context;
  std::unique_ptr<GprDetailEngine> _engine;  // made when the first page opens, once the engine is loaded
  std::unique_ptr<ViewUtil> _view;
};
