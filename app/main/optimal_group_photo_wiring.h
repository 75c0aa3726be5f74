// Best group photo's start-up wiring: its home pane, whose projects open their detail page.
#pragma once

#include "page/home/custom_app_nav_pane.h"

struct AppToolContext;

HomePaneBuilder optimalGroupPhotoPaneWiring(const AppToolContext& context);
