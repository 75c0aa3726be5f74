// The start-up wiring of the single-model tools that the rail and the menu open: eye detection and face
// restoration as pages on the root router, super resolution as a dialog over the root view. It owns the
// engine of the single-model pages, made on first use.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "page/home/home_tools.h"

class SingleModelEngine;
class SuperResolutionPage;
struct AppToolContext;
struct SingleModelPageServices;

class HomeToolsWiring {
 public:
  HomeToolsWiring(const AppToolContext& context, QPointer<QWidget> rootView);
  ~HomeToolsWiring();
  HomeToolsWiring(const HomeToolsWiring&) = delete;
  HomeToolsWiring& operator=(const HomeToolsWiring&) = delete;

  HomeToolHooks hooks();
  // Closes the enlargement dialog if it is open: its page releases its model through the engine held here.
  void closeDialogs();

 private:
  // The engine, downloads, telemetry and end-work keeper of the single-model pages.
  SingleModelPageServices pageServices();

  const AppToolContext& _context;
  QPointer<QWidget> _rootView;
  std::unique_ptr<SingleModelEngine> _engine;
  QPointer<SuperResolutionPage> _superResolution;  // a dialog of the host's window, outside the root view
};
