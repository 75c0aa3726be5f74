/*
 * Turns a key event and the gallery's state into one action, touching no widget and keeping no
 * state. Navigation, closing, Space and Enter are looked up in the set of held keys, in a fixed
 * order where the first match wins. Marks are instead read from the event's own key, as one
 * number: positive for stars, negative for a flag.
 */
#include "pick_photo/page/gallery/pp_gallery_keys.h"

#include <Qt>

namespace {

// X11 key codes (evdev + 8) of the main row's 1 … 5, of P and of X.
constexpr quint32 kScanDigitOne = 10;
constexpr quint32 kScanP = 33;
constexpr quint32 kScanX = 53;

std::optional<int> byKeyCode(const PpGalleryKeyEvent& event) {
  // A keypad digit is passed over here, but can still be read by the character it types.
  if (!event.keypad && event.key >= Qt::Key_1 && event.key <= Qt::Key_5) return event.key - Qt::Key_0;
  if (event.key == Qt::Key_P) return -1;
  if (event.key == Qt::Key_X) return -2;
  return std::nullopt;
}

std::optional<int> byPlace(const PpGalleryKeyEvent& event) {
  // Scan code 12 gives 3. This serves layouts such as French AZERTY, where the unshifted digit row
  // types other characters.
  if (event.scanCode >= kScanDigitOne && event.scanCode < kScanDigitOne + 5)
    return static_cast<int>(event.scanCode - kScanDigitOne) + 1;
  if (event.scanCode == kScanP) return -1;
  if (event.scanCode == kScanX) return -2;
  return std::nullopt;
}

std::optional<int> byCharacter(const PpGalleryKeyEvent& event) {
  // Keys that type nothing, or more than one character, are no mark.
  if (event.text.size() != 1) return std::nullopt;
  const QChar character = event.text.front();
  if (character >= QLatin1Char('1') && character <= QLatin1Char('5')) return character.unicode() - '0';
  if (character.toLower() == QLatin1Char('p')) return -1;
  if (character.toLower() == QLatin1Char('x')) return -2;
  return std::nullopt;
}

}  // namespace

std::optional<int> ppGalleryMarkKey(const PpGalleryKeyEvent& event) {
  if (auto mark = byKeyCode(event)) return mark;
  if (auto mark = byPlace(event)) return mark;
  return byCharacter(event);
}

PpGalleryKeyOutcome ppGalleryKeyOutcome(const PpGalleryKeyEvent& event, const PpGalleryKeyContext& context) {
  // Releases are taken and do nothing: acting on them would repeat what a key still held does.
  if (context.comparing || !event.press) return {};
  const QSet<int>& held = event.held;
  if (held.contains(Qt::Key_Escape)) return {PpGalleryKeyAction::Close};
  // At the first photo this returns no action instead of trying further rules. With Left and Right
  // both held, Left wins.
  if (held.contains(Qt::Key_Left))
    return context.currentIndex > 0 ? PpGalleryKeyOutcome{PpGalleryKeyAction::Previous} : PpGalleryKeyOutcome{};
  if (held.contains(Qt::Key_Right))
    return context.currentIndex < context.count - 1 ? PpGalleryKeyOutcome{PpGalleryKeyAction::Next}
                                                    : PpGalleryKeyOutcome{};
  if (held.contains(Qt::Key_Space))
    return !context.starMode || context.spaceInStarMode ? PpGalleryKeyOutcome{PpGalleryKeyAction::ToggleSelection}
                                                        : PpGalleryKeyOutcome{};
  // Repeats are excluded because marks toggle: holding 3 would set and clear the stars in turn.
  if (context.starMode && !event.autoRepeat) {
    if (const std::optional<int> mark = ppGalleryMarkKey(event)) {
      // The mark already set is cleared: with 4 stars, key 4 gives 0 and key 2 gives 2.
      if (*mark > 0) return {PpGalleryKeyAction::SetStars, context.stars == *mark ? 0 : *mark};
      // The flag is stored as a positive number: -2 becomes 2, or 0 if flag 2 is already set.
      const int flag = -*mark;
      return {PpGalleryKeyAction::SetFlag, context.flag == flag ? 0 : flag};
    }
  }
  if (held.contains(Qt::Key_Return) || held.contains(Qt::Key_Enter)) return {PpGalleryKeyAction::OpenRemark};
  return {};
}
