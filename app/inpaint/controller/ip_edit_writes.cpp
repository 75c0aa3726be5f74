/*
 * Chains file writes: each call puts its own completion in _last and waits for the one it replaced
 * before touching the disk. A failure is held until that completion is signalled, then rethrown to
 * the caller.
 */
#include "inpaint/controller/ip_edit_writes.h"

#include <exception>

#include "inpaint/data/ip_edit_store.h"
#include "utils/shared_completion.h"

QCoro::Task<> IpEditWrites::write(std::shared_ptr<IpEditWrites> writes, QString projectPath, std::int64_t imageId,
                                  IpImageEditData data, bool deletePreview) {
  // Swapped before the first wait, so the chain follows the order in which the calls start.
  std::shared_ptr<SharedCompletion> previous = std::exchange(writes->_last, std::make_shared<SharedCompletion>());
  const std::shared_ptr<SharedCompletion> mine = writes->_last;
  std::exception_ptr failure;
  try {
    if (previous && !previous->isDone()) {
      try {
        auto waiting = SharedCompletion::wait(std::move(previous));
        co_await waiting;
      } catch (const std::exception&) {
        // The earlier write's failure was reported to its own caller.
      }
    }
    if (deletePreview) {
      auto deleting = IpEditStore::deletePreviewCache(projectPath, imageId);
      co_await deleting;
    }
    auto saving = IpEditStore::saveEditData(projectPath, imageId, std::move(data));
    co_await saving;
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  // Must be reached after a failure too, or the next write would wait for good.
  mine->complete(failure);
  if (failure) std::rethrow_exception(failure);
}
