// The portrait retouch page on a real portrait with the models a fresh install has: python3-skimage's
// astronaut dropped on the pane as a project of one photo, then skin rows of the portrait panel set to a
// strong 90, each by a click on its readout, the value typed and Enter, which leaves the panel where it was:
// 磨皮匀肤 and then 肤色美白, or 祛除瑕疵.
// Smoothed, the preview's cheeks and chin lose most of their fine detail and keep their lightness while the
// eyes keep their look; whitened, they grow lighter and the eyes keep most of their detail. With its flaws
// removed the skin and the eyes keep their look. The screen before the edits and after each is handed to
// `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// What is set strong: the skin smoothed, then whitened; or its flaws removed.
enum class PrRealRetouch { SmoothAndWhiten, RemoveFlaws };

// `folder`: an empty folder for the photo (the caller removes it).
std::expected<void, QString> capturePrRealRetouchScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                                         const std::function<void(const QString& name, QWidget& window)>& shoot,
                                                         PrRealRetouch retouch);
