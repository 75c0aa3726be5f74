// The rhythm of the pick slide show, without a screen: every 2 seconds while playing the next photo comes in
// with the next effect (fade first, then slide, zoom, flip, cube); play and pause; the controls shown for 2
// seconds after the last interaction while playing, and kept while paused. Timers run on the app clock.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <memory>

#include "app_export.h"

class AppClock;
class AppTimer;

class APP_EXPORT PpSlideShowState {
 public:
  static constexpr qint64 kAdvanceMs = 2000;
  static constexpr qint64 kHideControlsMs = 2000;
  static inline const std::array<QString, 5> kEffects{QStringLiteral("cube"), QStringLiteral("fade"),
                                                      QStringLiteral("slide"), QStringLiteral("zoom"),
                                                      QStringLiteral("flip")};

  struct Hooks {
    std::function<int()> photoCount;
    // Whether the paged view is on screen (it has a size).
    std::function<bool()> pagesShown;
    // The paged view moves on to the next page.
    std::function<void()> advanced;
    // Something shown changed: redraw.
    std::function<void()> changed;
  };

  PpSlideShowState(AppClock& clock, Hooks hooks);
  ~PpSlideShowState();

  // Starts playing, as the page does when it opens.
  void start();
  void togglePlayPause();
  // The pointer moved, a drag or a key: the controls show.
  void interacted();

  bool playing() const { return _playing; }
  int currentIndex() const { return _currentIndex; }
  // The page the paged view shows: the index modulo the current number of photos.
  int shownIndex() const;
  int effectIndex() const { return _effectIndex; }
  const QString& effect() const { return kEffects[static_cast<std::size_t>(_effectIndex)]; }
  bool controlsShown() const { return _hasInteracted && (_showControls || !_playing); }
  bool cursorHidden() const { return !_hasInteracted || (_playing && !controlsShown()); }
  // The paged view came to rest on page `page`.
  void pageSettled(int page);

 private:
  void _startAutoPlay();
  void _advance();
  void _showControlsWithTimer();
  void _changed();

  AppClock& _clock;
  Hooks _hooks;
  bool _playing = true;
  bool _showControls = false;
  bool _hasInteracted = false;
  int _currentIndex = 0;
  int _effectIndex = 0;
  std::unique_ptr<AppTimer> _autoPlay;
  std::unique_ptr<AppTimer> _hide;
};
