// Inpaint's start-up wiring: its home pane, and the engine client, the hold on its model pack and the service
// its detail pages share, one each for the process.
#pragma once

#include <memory>

#include "page/home/custom_app_nav_pane.h"

class InpaintService;
class IpInpaintEngine;
class IpModelPacks;
struct AppToolContext;

class InpaintWiring {
 public:
  explicit InpaintWiring(const AppToolContext& context);
  ~InpaintWiring();
  InpaintWiring(const InpaintWiring&) = delete;
  InpaintWiring& operator=(const InpaintWiring&) = delete;

  HomePaneBuilder pane();

 private:
  const AppToolContext& _context;
  std::unique_ptr<IpInpaintEngine> _engine;
  std::unique_ptr<IpModelPacks> _packs;
  std::unique_ptr<InpaintService> _service;
};
