// The host's answer to "vexilo_ai/window_layout": "setFrameCentered" puts the window at a content size,
// centred in the available area of its screen, leaving full screen and maximised state first.
#pragma once

#include <QWidget>

#include "utils/method_channel.h"

namespace window_layout_errors {
inline constexpr char kNoWindow[] = "NO_WINDOW";
inline constexpr char kNoWindowMessage[] = "Window deallocated";
inline constexpr char kBadArgs[] = "BAD_ARGS";
inline constexpr char kBadArgsMessage[] = "width/height required";
}  // namespace window_layout_errors

// Holds the window weakly: once it is gone every call answers NO_WINDOW.
MethodChannels::Handler windowLayoutHandler(QWidget* window);
