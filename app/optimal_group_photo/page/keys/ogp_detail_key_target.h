// What the detail page's keyboard acts on: the page implements it over its detail controller and the
// preview pane, and answers the questions about the current photo and tool at the moment a key arrives.
#pragma once

#include <qcoro/qcorotask.h>

#include "optimal_group_photo/controller/ogp_project_detail_controller.h"

struct OgpDetailKeyContext {
  bool keysDisabled = false;  // the merge celebration is playing
  OgpRetouchTool tool = OgpRetouchTool::select;
  // The photo is edited, restorable to its original or carries retouch strokes: comparing shows something.
  bool canCompareOriginal = false;
  bool issueMarkHighlight = false;
};

class OgpDetailKeyTarget {
 public:
  virtual ~OgpDetailKeyTarget() = default;

  virtual OgpDetailKeyContext keyContext() const = 0;
  virtual void undo() = 0;
  virtual void redo() = 0;
  virtual void brushSizeDecrease() = 0;
  virtual void brushSizeIncrease() = 0;
  // Switches the defect highlight; completes with the state actually applied.
  virtual QCoro::Task<bool> setIssueMarkHighlight(bool on) = 0;
  // The compare or the Space-pan flag changed: the preview redraws from them.
  virtual void keyFlagsChanged() = 0;
};
