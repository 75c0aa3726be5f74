/*
 * A single-shot timer that re-arms itself drives the show: each tick moves the effect and photo
 * indexes on together and reports through the hooks. A second timer hides the controls, and
 * pausing drops both timers.
 */
#include "pick_photo/page/slide_show/pp_slide_show_state.h"

#include "utils/app_clock.h"

PpSlideShowState::PpSlideShowState(AppClock& clock, Hooks hooks) : _clock(clock), _hooks(std::move(hooks)) {}

PpSlideShowState::~PpSlideShowState() = default;

void PpSlideShowState::start() {
  _playing = true;
  _startAutoPlay();
}

int PpSlideShowState::shownIndex() const {
  const int count = _hooks.photoCount ? _hooks.photoCount() : 0;
  // The list can shrink between advances: index 7 with 5 photos left shows photo 2.
  return count > 0 ? _currentIndex % count : 0;
}

void PpSlideShowState::_changed() {
  if (_hooks.changed) _hooks.changed();
}

void PpSlideShowState::_startAutoPlay() {
  _autoPlay = _clock.singleShot(kAdvanceMs, [this] {
    if (_playing && (!_hooks.pagesShown || _hooks.pagesShown())) _advance();
    // Re-armed even when the tick advanced nothing, so the show goes on once the pages are on
    // screen.
    _startAutoPlay();
  });
}

void PpSlideShowState::_advance() {
  const int count = _hooks.photoCount ? _hooks.photoCount() : 0;
  if (count <= 0) return;
  _effectIndex = (_effectIndex + 1) % static_cast<int>(kEffects.size());
  _currentIndex = (_currentIndex + 1) % count;
  if (_hooks.advanced) _hooks.advanced();
  _changed();
}

void PpSlideShowState::togglePlayPause() {
  _playing = !_playing;
  _hasInteracted = true;
  if (_playing) {
    // Resuming advances at once instead of waiting a full interval first.
    if (!_hooks.pagesShown || _hooks.pagesShown()) _advance();
    _startAutoPlay();
    _showControlsWithTimer();
  } else {
    _autoPlay.reset();
    _showControls = true;
    _hide.reset();
  }
  _changed();
}

void PpSlideShowState::interacted() { _showControlsWithTimer(); }

void PpSlideShowState::_showControlsWithTimer() {
  _showControls = true;
  _hasInteracted = true;
  if (_playing) {
    _hide = _clock.singleShot(kHideControlsMs, [this] {
      if (!_playing) return;
      _showControls = false;
      _changed();
    });
  } else {
    _hide.reset();
  }
  _changed();
}

void PpSlideShowState::pageSettled(int page) {
  const int count = _hooks.photoCount ? _hooks.photoCount() : 0;
  // The second modulo handles negative pages: −1 of 5 gives −1 + 5 = 4, the last photo.
  if (count > 0) _currentIndex = ((page % count) + count) % count;
}
