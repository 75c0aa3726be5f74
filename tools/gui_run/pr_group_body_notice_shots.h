// The portrait retouch page on a photo of several people with the public face detector and pose model: four
// real portraits side by side (python3-skimage's cameraman and astronaut, two opencv-doc portraits that end at
// the shoulders) dropped on the pane as a project of one photo, the portrait panel opened and its 瘦腰 slider's
// thumb dragged to the right. The page then tells which persons, counted from the left, the body sliders
// leave alone, in an info bar over the page; its screen is handed to `shoot`.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the photo (the caller removes it); `sourceDir`: the checkout, whose .deps/photos
// holds the opencv-doc portraits.
std::expected<void, QString> capturePrGroupBodyNoticeScreens(
    QWidget& window, const QString& folder, const QString& sourceDir, std::chrono::milliseconds safety,
    const std::function<void(const QString& name, QWidget& window)>& shoot);
