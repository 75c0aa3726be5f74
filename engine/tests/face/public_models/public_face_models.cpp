#include "face/public_models/public_face_models.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "models/load_model.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

std::string public_model_path(const std::string& relative_path) {
  return vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/public_models/" + relative_path;
}

template <ModelKind K>
std::shared_ptr<KindRecordT<K>> public_model(const std::string& model_id, const std::string& relative_path) {
  if (auto loaded = get_loaded_model_as<K>(model_id)) return loaded;
  const std::string path = public_model_path(relative_path);
  if (!std::filesystem::exists(path)) {
    ADD_FAILURE() << "no public model " << path
                  << ": scripts/setup.sh fits it in its public model pack step (fit_public_model_pack)";
    return nullptr;
  }
  const auto loaded = load_model_api(model_id, path, relative_path);
  EXPECT_TRUE(loaded) << path << " does not load: " << (loaded ? "" : loaded.error().text());
  return get_loaded_model_as<K>(model_id);
}

template std::shared_ptr<KindRecordT<ModelKind::face_detection>> public_model<ModelKind::face_detection>(
    const std::string&, const std::string&);
template std::shared_ptr<KindRecordT<ModelKind::face_recognition>> public_model<ModelKind::face_recognition>(
    const std::string&, const std::string&);

}  // namespace engine::testing
