/*
 * Steps through each photo's past adjustment states. PrImageHistory keeps the states in a vector
 * with a cursor on the one in use: undo and redo only move the cursor, and push cuts off whatever
 * lies after it. PrUndoRedoManager finds the history by image id and makes sure each one starts
 * with the initial state.
 */
#include "portrait_retouch/service/pr_undo_redo_manager.h"

#include "portrait_retouch/data/pr_adjust_resets.h"

void PrImageHistory::push(const PrAdjustStatePtr& state) {
  // With 4 entries and the cursor at 1, this keeps 2, the push makes 3 and the cursor ends at 2.
  // On an empty history the cursor of -1 gives size 0.
  _entries.resize(static_cast<std::size_t>(_cursor + 1));
  _entries.push_back(syncSkinBodyParamsWithFace(state));
  // The 51st entry pushes out the first, so after 50 pushes on top of the initial state that state
  // can no longer be reached.
  if (_entries.size() > kMaxEntries) _entries.erase(_entries.begin());
  _cursor = static_cast<std::ptrdiff_t>(_entries.size()) - 1;
}

std::optional<PrAdjustStatePtr> PrImageHistory::undo() {
  if (_cursor < 1) return std::nullopt;
  --_cursor;
  return syncSkinBodyParamsWithFace(_entries[static_cast<std::size_t>(_cursor)]);
}

std::optional<PrAdjustStatePtr> PrImageHistory::redo() {
  if (_cursor + 1 >= static_cast<std::ptrdiff_t>(_entries.size())) return std::nullopt;
  ++_cursor;
  return syncSkinBodyParamsWithFace(_entries[static_cast<std::size_t>(_cursor)]);
}

PrImageHistory& PrUndoRedoManager::freshHistory(std::int64_t imageId) {
  // Assigning an empty history also discards one the photo already had.
  PrImageHistory& history = _histories[imageId] = PrImageHistory{};
  history.push(PrAdjustState::initial());
  return history;
}

void PrUndoRedoManager::initImage(std::int64_t imageId, const PrAdjustStatePtr& loaded) {
  PrImageHistory& history = freshHistory(imageId);
  if (!loaded->isSameAsInitial()) history.push(loaded);
}

void PrUndoRedoManager::push(std::int64_t imageId, const PrAdjustStatePtr& state) {
  auto found = _histories.find(imageId);
  PrImageHistory& history = found == _histories.end() ? freshHistory(imageId) : found->second;
  history.push(state);
}

std::optional<PrAdjustStatePtr> PrUndoRedoManager::undo(std::int64_t imageId) {
  auto found = _histories.find(imageId);
  if (found == _histories.end()) return std::nullopt;
  return found->second.undo();
}

std::optional<PrAdjustStatePtr> PrUndoRedoManager::redo(std::int64_t imageId) {
  auto found = _histories.find(imageId);
  if (found == _histories.end()) return std::nullopt;
  return found->second.redo();
}

const PrImageHistory* PrUndoRedoManager::history(std::int64_t imageId) const {
  auto found = _histories.find(imageId);
  return found == _histories.end() ? nullptr : &found->second;
}
