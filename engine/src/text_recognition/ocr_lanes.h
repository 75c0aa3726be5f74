// OCR_SERVER_LANES and OCR_MOBILE_LANES: the engines of the accurate lane (server models, model id "ocr")
// and of the fast lane (mobile models, "ocr_fast"), with one round-robin counter per lane.
#pragma once

#include <cstdint>
#include <optional>

#include "text_recognition/ocr_split_engine.h"

namespace engine {

// A copy of a lane's list, taken under its lock. fast: the mobile list when present (even empty), else
// the server list (its lock taken inside the mobile one's). Nothing when the lane asked for has no list.
std::optional<OcrEnginePool> ocr_engine_guard(bool fast);

// The counter of the requested lane before an atomic increment (wrapping).
uint64_t next_lane_counter(bool fast);

// Replaces both lists, each under its own lock; an absent list leaves that lane without one.
void install_ocr_lanes(std::optional<OcrEnginePool> server, std::optional<OcrEnginePool> mobile);
bool ocr_server_lanes_present();

// Both lists absent (server first), counters back to 0.
void clear_ocr_lanes();

}  // namespace engine
