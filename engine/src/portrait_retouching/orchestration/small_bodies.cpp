/*
 * Releases one deferred model by its id and answers both release requests with fixed texts.
 */
#include "portrait_retouching/orchestration/small_bodies.h"

#include "models/registry/model_lifecycle.h"

namespace engine {

std::string release_inpaint() {
  release_deferred_model_by_id("lama_inpaint");
  return "已释放涂抹消除模型";
}

std::string release_eye_detection() { return "闭眼检测模型为基础模型，启动后常驻"; }

}  // namespace engine
