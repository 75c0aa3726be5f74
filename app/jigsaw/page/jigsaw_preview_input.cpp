/*
 * Translates the end of a press, a double click and the action buttons into controller calls for
 * the previews. It keeps no gesture of its own: the view hands one over at release. Adding and
 * replacing wait for the file picker in coroutines, so the state can change between the click and
 * the result.
 */
#include "jigsaw/page/jigsaw_preview_input.h"

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_action_column.h"
#include "jigsaw/page/jigsaw_preview_paint.h"

JigsawPreviewInput::JigsawPreviewInput(JigsawToolController& controller, FilePickers pickers)
    : _controller(controller), _pickers(std::move(pickers)) {}

JigsawPreviewInput::~JigsawPreviewInput() = default;

// The buttons read the selected index when clicked, not when built. They hold `this`, so this
// object must exist for as long as they can be clicked. The column starts hidden until its owner
// has a position for it.
JigsawActionColumn* JigsawPreviewInput::makeActionColumn(QWidget* parent) {
  auto* column = new JigsawActionColumn(
      JigsawPhotoActions{
          [this] { _controller.flipPhotoHorizontal(_controller.state().currentIndex); },
          [this] { _controller.flipPhotoVertical(_controller.state().currentIndex); },
          [this] { _picks.keep(replaceChosen(_controller.state().currentIndex)); },
          [this] { _controller.removePhoto(_controller.state().currentIndex); },
      },
      parent);
  column->hide();
  return column;
}

void JigsawPreviewInput::release(const JigsawPreviewGesture& gesture) {
  if (_controller.state().handsFreeMode) return;
  // Tested before the target, because a dragged photo has a target too and would otherwise be
  // selected instead of swapped.
  if (gesture.dragging) return _controller.endDragSwap();
  if (gesture.target) return _controller.changeIndex(*gesture.target);
  // Whichever empty cell was clicked, the photo joins at the end and fills the first empty one.
  if (gesture.empty) _picks.keep(addChosen());
}

void JigsawPreviewInput::doubleClick() {
  if (_controller.state().handsFreeMode) _controller.resetDragOffset();
}

QCoro::Task<> JigsawPreviewInput::addChosen() {
  if (!_pickers.pickOpenFile) co_return;
  // After the wait only local variables are used, so the controller is the one object whose
  // lifetime is checked.
  const QPointer<JigsawToolController> alive(&_controller);
  const std::optional<QString> chosen = co_await _pickers.pickOpenFile(jigsawPhotoPickerGroup());
  if (alive && chosen) alive->addPhoto(*chosen);
}

// The index is fixed at the click, so selecting another photo meanwhile does not redirect the
// replacement. The range is checked against the list as it is after the wait, which also rejects
// -1.
QCoro::Task<> JigsawPreviewInput::replaceChosen(int index) {
  if (!_pickers.pickOpenFile) co_return;
  const QPointer<JigsawToolController> alive(&_controller);
  const std::optional<QString> chosen = co_await _pickers.pickOpenFile(jigsawPhotoPickerGroup());
  if (alive && chosen && index >= 0 && index < alive->state().photos.size()) alive->replacePhoto(index, *chosen);
}
