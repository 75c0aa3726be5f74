/*
 * Resolves every requested file before loading the first, so a missing model ends the program
 * before any load, while a failed load throws partway through the list.
 */
#include "support/bench_installed_engine_models.h"

#include <stdexcept>

#include "models/load_model.h"

namespace bench {

void load_installed_models_or_exit(std::initializer_list<InstalledModel> models) {
  for (const InstalledModelFile& model : installed_models_or_exit(models)) {
    if (const auto loaded = engine::load_model_by_id(model.id, model.path, model.relative_path); !loaded)
      throw std::runtime_error("loading " + model.id + " from " + model.path + " failed: " + loaded.error().text());
  }
}

}  // namespace bench
