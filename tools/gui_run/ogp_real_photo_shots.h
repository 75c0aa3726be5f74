// The best group photo tool on real photos, driven as a user drives it, on the public models the model host
// serves: a burst of real group photos of three sizes dropped on the tool's pane and made into a project,
// whose page imports them; each photo chosen in the strip with the mouse must be drawn whole at its own shape,
// fitted to the preview, with its face boxes on its faces; then the face in shadow is replaced by mouse
// through its flyout with the same person's face from another shot, smartly or directly (kOgpReplaceModeSmart or
// kOgpReplaceModeDirect); the new face must take the light of the face it replaces and leave the other
// people's faces as they were.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

// `folder`: an empty folder for the burst (the caller removes it); `sourceDir`: where the portraits are found.
// Shoots "ogp_real_<file name>" for each photo, then "ogp_real_face_flyout" and "ogp_real_face_replaced" (with
// "ogp_real_direct_face" for "ogp_real_face" when replaced directly).
std::expected<void, QString> captureOgpRealPhotos(QWidget& window, const QString& folder, const QString& sourceDir,
                                                  std::chrono::milliseconds safety, const OgpShoot& shoot, int replaceMode);

// How the shut eyes of a burst are mended.
enum class OgpShutEyeMend { byMouse, byOneClick };

// A burst of one framing whose first shot shows Grace Hopper with her eyes shut (painted in a copy), made into a
// project as above: her shut-eyed face is replaced by mouse through its flyout with her face from another
// shot, or the one-click run on that shot mends it; either way the screen then shows her face changed and the
// other people's faces as they were. Shoots "ogp_real_连拍_1" and, by mouse, "ogp_shut_eye_face_flyout" and
// "ogp_shut_eye_face_replaced"; by one click, "ogp_one_click_dialog", "ogp_celebration" and
// "ogp_shut_eye_one_click".
std::expected<void, QString> captureOgpShutEyeBurst(QWidget& window, const QString& folder, const QString& sourceDir,
                                                    std::chrono::milliseconds safety, const OgpShoot& shoot,
                                                    OgpShutEyeMend mend);
