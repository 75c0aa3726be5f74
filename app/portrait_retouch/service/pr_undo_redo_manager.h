// Each open photo's bounded, linear history of adjustment states with a cursor. Every state that enters or
// leaves a history has its body skin degrees synced with the face ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

class APP_EXPORT PrImageHistory {
 public:
  static constexpr std::size_t kMaxEntries = 50;

  // Drops the redo branch, appends the state and forgets the oldest entry beyond the limit.
  void push(const PrAdjustStatePtr& state);
  std::optional<PrAdjustStatePtr> undo();
  std::optional<PrAdjustStatePtr> redo();

  std::size_t size() const { return _entries.size(); }
  // -1 while empty.
  std::ptrdiff_t cursor() const { return _cursor; }

 private:
  std::vector<PrAdjustStatePtr> _entries;
  std::ptrdiff_t _cursor = -1;
};

class APP_EXPORT PrUndoRedoManager {
 public:
  // A new history: the initial state, then the loaded one unless it is the initial state field by field
  // (a photo opened with any edit can step back to the untouched photo and forward again).
  void initImage(std::int64_t imageId, const PrAdjustStatePtr& loaded);
  bool hasImage(std::int64_t imageId) const { return _histories.contains(imageId); }
  // A photo without history first gets one that holds the initial state.
  void push(std::int64_t imageId, const PrAdjustStatePtr& state);
  // None when the photo has no history or nothing to step to; never creates a history.
  std::optional<PrAdjustStatePtr> undo(std::int64_t imageId);
  std::optional<PrAdjustStatePtr> redo(std::int64_t imageId);
  void removeImage(std::int64_t imageId) { _histories.erase(imageId); }
  void clear() { _histories.clear(); }

  const PrImageHistory* history(std::int64_t imageId) const;

 private:
  PrImageHistory& freshHistory(std::int64_t imageId);

  std::unordered_map<std::int64_t, PrImageHistory> _histories;
};
