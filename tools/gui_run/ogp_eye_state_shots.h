// The defect highlight on a photo whose eyes the import checked: another photo chosen in the strip and the
// highlight switched off and on again through the toolbar's switch, without the question to check the eyes
// first, since the import's check gave every face its eye state.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

class OgpProjectDetailPage;

// Shoots "ogp_highlight_without_question", then shows the photo with closed eyes again.
std::expected<void, QString> highlightWithoutEyeQuestion(QWidget& window, OgpProjectDetailPage& page,
                                                         std::chrono::milliseconds safety, const OgpShoot& shoot);
