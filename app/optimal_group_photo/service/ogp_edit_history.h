// The undo and redo history of one photo, in memory only: at most 50 ops, a cursor on the last applied one
// and the ops undone but not yet redone.
#pragma once

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/ogp_edit_ops.h"

class APP_EXPORT OgpImageEditHistory {
 public:
  static constexpr std::size_t kMaxOps = 50;

  // Drops the ops after the cursor and the redo stack.
  void push(OgpEditOp op);
  // The op to revert; it stays in the history.
  std::optional<OgpEditOp> undo();
  // The op to apply again.
  std::optional<OgpEditOp> redo();
  void loadBootstrap(std::vector<OgpEditOp> ops);

  const std::vector<OgpEditOp>& ops() const { return _ops; }
  int cursor() const { return _cursor; }
  std::size_t redoDepth() const { return _redoStack.size(); }
  bool isLoaded() const { return _loaded; }

 private:
  std::vector<OgpEditOp> _ops;
  int _cursor = -1;
  std::vector<OgpEditOp> _redoStack;
  bool _loaded = false;
};

// The stored edits of a photo as ops, oldest first: by sequence number, and on equal numbers a replacement
// before an AI edit before a stroke.
APP_EXPORT std::vector<OgpEditOp> ogpBootstrapEditOpsFromPersisted(const std::vector<OgpAiInpaintEdit>& aiEdits,
                                                                   const std::vector<OgpReplacementPair>& pairs,
                                                                   const std::vector<OgpRetouchStroke>& strokes);
