// The inpaint editor on a real photo with the fitted inpainting model: python3-skimage's coffee table with a
// dark blemish on the wood and an object (a disc cut from the astronaut's photo) pasted onto it, dropped as a
// folder, both brushed over with the mouse, repaired on Enter on the real engine and exported; the export,
// read back, has the wood's colour where the blemish and the object were and the photo elsewhere.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

std::expected<void, QString> captureIpRealPhotoScreens(QWidget& window, const QString& folder,
                                                       std::chrono::milliseconds safety,
                                                       const std::function<void(const QString& name, QWidget& window)>& shoot);
