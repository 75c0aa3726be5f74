// The inpaint editor's shortcuts wherever on its page the focus is, Ctrl standing for the Command key: "[" and
// "]" (or the typed "【" and "】") shrink and grow the brush by one step at once and, while held, every 60 ms
// from 400 ms on; Ctrl+R clears the mask, Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, Ctrl+O adds photos,
// the arrows change the photo, Enter repairs the photo and Ctrl+Enter all pending photos. Qt cannot ask
// which keys are held, so the held brackets are kept from presses and releases.
#pragma once

#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "utils/app_clock.h"

class IpProjectDetailState;
class QKeyEvent;

class APP_EXPORT IpEditorKeys {
 public:
  enum class Repeat { None, Increase, Decrease };
  static constexpr qint64 kRepeatDelayMs = 400;
  static constexpr qint64 kRepeatIntervalMs = 60;
  static constexpr double kBrushStep = 0.01;
  static constexpr double kMinBrushRatio = 0.005;
  static constexpr double kMaxBrushRatio = 0.25;

  // `changed` runs after every brush step.
  IpEditorKeys(IpProjectDetailState& state, std::shared_ptr<AppClock> clock, std::function<void()> changed = {});
  ~IpEditorKeys();
  IpEditorKeys(const IpEditorKeys&) = delete;
  IpEditorKeys& operator=(const IpEditorKeys&) = delete;

  // True when the event was acted on; key releases are never reported handled.
  bool handleKey(QKeyEvent& event);
  void cancelBrushRepeat();
  Repeat repeat() const { return _repeat; }

 private:
  bool handlePress(QKeyEvent& event);
  void startRepeat(Repeat direction);
  void step();
  void tick(bool first);

  IpProjectDetailState& _state;
  std::shared_ptr<AppClock> _clock;
  std::function<void()> _changed;
  Repeat _repeat = Repeat::None;
  std::unique_ptr<AppTimer> _timer;
  std::array<bool, 3> _held{};  // by Repeat: the bracket keys down now
};

// The brush radius N in image units: the short side (100 without a photo) times the ratio, rounded, in
// [1, 10000]; "笔刷大小 (Npx)" labels it, and the slider's readout shows the same N.
APP_EXPORT qint64 ipBrushLabelRadius(std::optional<QSizeF> photo, double brushRatio);
// The ratio that gives radius N on the photo, kept in the brush's range.
APP_EXPORT double ipBrushRatioForRadius(std::optional<QSizeF> photo, double radius);
APP_EXPORT QString ipBrushLabel(std::optional<QSizeF> photo, double brushRatio);
