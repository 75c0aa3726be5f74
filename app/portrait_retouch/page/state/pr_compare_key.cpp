/*
 * Maps a key event to an action from its arguments alone, so the caller keeps the comparing state
 * and applies Start and Stop.
 */
#include "portrait_retouch/page/state/pr_compare_key.h"

PrCompareKeyAction prCompareKeyAction(const PrCompareKeyInput& input, bool comparing) {
  if (!input.isBackslash || input.focusInTextField || !input.hasPhotos || input.busy || input.modifierHeld) {
    return PrCompareKeyAction::Ignore;
  }
  switch (input.phase) {
    case PrKeyPhase::Down:
      // A second press while comparing is used up without starting again.
      return comparing ? PrCompareKeyAction::Swallow : PrCompareKeyAction::Start;
    case PrKeyPhase::Up:
      return comparing ? PrCompareKeyAction::Stop : PrCompareKeyAction::Swallow;
    case PrKeyPhase::Repeat:
      return PrCompareKeyAction::Ignore;
  }
  return PrCompareKeyAction::Ignore;
}
