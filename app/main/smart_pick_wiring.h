// Smart pick's start-up wiring: its home pane and the engine client its detail pages share; the pages show
// photos through the app-wide cache of decoded photos that `images` returns.
#pragma once

#include <functional>
#include <memory>

#include "page/home/custom_app_nav_pane.h"

class DecodedImageCache;
class SpAnalysisEngine;
struct AppToolContext;

class SmartPickWiring {
 public:
  SmartPickWiring(const AppToolContext& context, std::function<DecodedImageCache&()> images);
  ~SmartPickWiring();
  SmartPickWiring(const SmartPickWiring&) = delete;
  SmartPickWiring& operator=(const SmartPickWiring&) = delete;

  HomePaneBuilder pane();

 private:
  const AppToolContext& _context;
  std::function<DecodedImageCache&()> _images;
  std::unique_ptr<SpAnalysisEngine> _engine;
};
