// The face restoration page on a real degraded face with the fitted restoration model: Grace Hopper's
// portrait shrunk four times, enlarged back and saved at JPEG quality 20, dropped as a folder after the
// model is downloaded from its first-use prompt; the restored preview shown at the page's fidelity of 0.5,
// then exported, and the export, read back, is closer to the original portrait in the face than the
// degraded copy was.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

std::expected<void, QString> captureFrRealPhotoScreens(QWidget& window, const QString& folder, const QString& sourceDir,
                                                       std::chrono::milliseconds safety,
                                                       const std::function<void(const QString& name, QWidget& window)>& shoot);
