// Waiting for a window's screen to settle before it is shot or judged: each shown window mapped on the
// screen, no animation of fixed length running in what is shown, and the window's pixels unchanged over a
// few frames. It stands in for a fixed pause, ending as soon as the screen is still.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

class QWidget;

// The safety time-out ends the wait with an error naming `what` and why the screen was not still.
std::expected<void, QString> waitForStillScreen(QWidget& window, std::chrono::milliseconds safety, const QString& what);

// The same wait without the pixels' part, for a screen that rightly keeps changing (a download's progress):
// each shown window mapped and no animation of fixed length running.
std::expected<void, QString> waitForSettledWindows(std::chrono::milliseconds safety, const QString& what);
