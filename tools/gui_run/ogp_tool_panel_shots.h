// The retouch tools' panels of the best group photo page as a user meets them: on the select tool none lies
// over the page (the project's name stays free); the eraser shows its "保护区域" panel, which nothing covers;
// the clone stamp chosen next shows neither that panel nor the AI repaint panel.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

class OgpProjectDetailPage;

// Shoots "ogp_eraser_panel" and "ogp_tool_switched"; leaves the page on the select tool.
std::expected<void, QString> switchToolPanels(QWidget& window, OgpProjectDetailPage& page,
                                              std::chrono::milliseconds safety, const OgpShoot& shoot);
