// The brush options in the preview's toolbar as the user meets them with an edit on the photo, when undo,
// redo, bake, restore and compare stand beside them: the brush button, "设置取样点" and its switch side by
// side and each whole on screen, and the brush picker that a click on the button opens inside the window.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

// Run while the clone stamp is the tool. Shoots "ogp_brush_picker" and closes the picker again with Escape.
std::expected<void, QString> checkBrushOptionsWithEdits(QWidget& window, std::chrono::milliseconds safety,
                                                        const OgpShoot& shoot);
