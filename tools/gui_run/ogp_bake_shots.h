// Baking a photo of a best group photo page as a user does: its thumbnail clicked in the strip, a blur stroke dragged below its faces,
// the toolbar's bake button, the confirmation's "烘焙", then what the user sees: the success word, still there for a glance a few seconds
// later, the faces still counted on the new work base, that base keeping the faces' colours, and the photo shown with its faces again.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

class OgpProjectDetailPage;

// Shoots "ogp_bake_done".
std::expected<void, QString> bakePhoto(QWidget& window, OgpProjectDetailPage& page,
                                              std::chrono::milliseconds safety, const OgpShoot& shoot);
