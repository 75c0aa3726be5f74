// ID photos' start-up wiring: its home pane, and the matting engine client, its state and the ID photo
// specifications its detail pages share, one each for the process.
#pragma once

#include <memory>

#include "page/home/custom_app_nav_pane.h"

class PmIdPhotoSpecsStore;
class PmMattingEngine;
struct AppToolContext;
struct PmMattingServiceState;

class PortraitMattingWiring {
 public:
  explicit PortraitMattingWiring(const AppToolContext& context);
  ~PortraitMattingWiring();
  PortraitMattingWiring(const PortraitMattingWiring&) = delete;
  PortraitMattingWiring& operator=(const PortraitMattingWiring&) = delete;

  HomePaneBuilder pane();

 private:
  const AppToolContext& _context;
  std::unique_ptr<PmMattingEngine> _engine;
  std::shared_ptr<PmMattingServiceState> _state;
  std::unique_ptr<PmIdPhotoSpecsStore> _specs;
};
