#include "page/component/common/animation_runtime.h"

#include <QDebug>

// Named rather than anonymous: the initialisation coroutine's frame holds a reference to it.
namespace animation_runtime_detail {

struct AnimationRuntimeState {
  bool ready = false;
  bool failed = false;
};

}  // namespace animation_runtime_detail

namespace {

animation_runtime_detail::AnimationRuntimeState& runtimeState() {
  static animation_runtime_detail::AnimationRuntimeState state;
  return state;
}

}  // namespace

bool isAnimationPlayerReady() {
  const auto& state = runtimeState();
  return !state.failed && state.ready;
}

QCoro::Task<bool> ensureAnimationPlayerInitialized() {
  auto& state = runtimeState();
  if (isAnimationPlayerReady()) co_return true;
  if (state.failed) co_return false;
  // Final for the process: the players keep showing their stills.
  state.failed = true;
  qDebug() << "动画运行时不可用：本构建未包含矢量动画运行时，显示静态图片";
  co_return false;
}
