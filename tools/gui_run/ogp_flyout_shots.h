// A face of the best group photo page replaced through its flyout as a user does it: a click on the face's
// box opens the flyout; Tab reaches a donor face, shown focused, and Space picks it; presses on its title, its empty header space and the switch to direct
// replacement leave it open; a click on a donor face chooses it and "确定" replaces the face, which the
// preview then shows in place of the old one, counted in "已换N人".
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

class OgpFaceContextMenuTarget;
class OgpProjectDetailPage;

// Shoots "ogp_face_flyout" (the donors decoded), "ogp_face_flyout_keys" (a donor picked with the keys) and
// "ogp_face_replaced".
std::expected<void, QString> replaceFaceThroughFlyout(QWidget& window, OgpProjectDetailPage& page,
                                                      std::chrono::milliseconds safety, const OgpShoot& shoot);

// The mouse alone: a click on the face's target opens its flyout, a click on the replace mode
// (kOgpReplaceModeSmart or kOgpReplaceModeDirect), on its first donor face and on "确定" replace the face,
// which the preview then shows counted and changed over much of its box. Shoots PREFIX_flyout (the donors
// decoded) and PREFIX_replaced.
std::expected<void, QString> replaceFaceByMouse(QWidget& window, OgpProjectDetailPage& page,
                                                OgpFaceContextMenuTarget& target, std::chrono::milliseconds safety,
                                                const OgpShoot& shoot, const QString& prefix, int replaceMode);
