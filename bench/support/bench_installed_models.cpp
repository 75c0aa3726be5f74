/*
 * Joins each model's relative path to one folder under the source tree and returns the list only
 * when every file is there.
 */
#include "support/bench_installed_models.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "vexilo_test_paths.h"

namespace bench {

std::vector<InstalledModelFile> installed_models_or_exit(std::initializer_list<InstalledModel> models) {
  const std::filesystem::path folder =
      std::filesystem::path(vexilo::test_path("VEXILO_SOURCE_DIR")) / ".deps" / "public_models";
  std::vector<InstalledModelFile> files;
  for (const InstalledModel& model : models) {
    const std::filesystem::path path = folder / model.relative_path;
    // Follows symbolic links, so a link to a file passes while a directory does not; the first
    // model that fails ends the program, leaving later ones unchecked.
    if (!std::filesystem::is_regular_file(path)) {
      std::fprintf(stderr,
                   "the installed model %s (%s) is missing: run scripts/setup.sh, which writes the models a fresh "
                   "install has into %s; no figure without them\n",
                   model.id, path.c_str(), folder.c_str());
      std::exit(1);
    }
    files.push_back({model.id, model.relative_path, path.string()});
  }
  return files;
}

}  // namespace bench
