// The models a fresh install has, loaded into the engine this program links (the benchmarks that call engine
// functions directly, not through the bridge library).
#pragma once

#include <initializer_list>

#include "support/bench_installed_models.h"

namespace bench {

// Loads each of `models` from the installed models folder under its id and relative path, as the app does.
// Ends the program like installed_models_or_exit when one is missing; throws std::runtime_error when one fails
// to load.
void load_installed_models_or_exit(std::initializer_list<InstalledModel> models);

}  // namespace bench
