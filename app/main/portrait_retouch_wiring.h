// Portrait retouch's start-up wiring: its home pane, whose projects open their detail page; `pickProjects`
// makes a pick project of an export and opens its page.
#pragma once

#include "page/home/custom_app_nav_pane.h"

class PickProjectHandoff;
struct AppToolContext;

HomePaneBuilder portraitRetouchPaneWiring(const AppToolContext& context, PickProjectHandoff& pickProjects);
