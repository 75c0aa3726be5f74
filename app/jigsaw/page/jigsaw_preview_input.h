// What the template previews share of their input: the press under way, its ending (select, swap or add
// into an empty cell), the hands-free double click, the action column and the file picks behind it.
#pragma once

#include <QPointF>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"

class JigsawActionColumn;
class JigsawToolController;
class QWidget;

struct JigsawPreviewGesture {
  QPointF pressAt;
  QPointF lastAt;
  std::optional<int> target;  // the cell or slot pressed, when it shows a photo
  bool empty = false;         // an empty cell or slot was pressed
  bool dragging = false;
};

class APP_EXPORT JigsawPreviewInput {
 public:
  JigsawPreviewInput(JigsawToolController& controller, FilePickers pickers);
  ~JigsawPreviewInput();

  // The flip, replace and remove buttons acting on the selected photo.
  JigsawActionColumn* makeActionColumn(QWidget* parent);
  // A released press: a drag ends its swap, a click selects its photo or adds one into an empty cell.
  void release(const JigsawPreviewGesture& gesture);
  void doubleClick();

 private:
  QCoro::Task<> addChosen();
  QCoro::Task<> replaceChosen(int index);

  JigsawToolController& _controller;
  FilePickers _pickers;
  DetachedTasks _picks;
};
