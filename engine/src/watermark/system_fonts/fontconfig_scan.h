// Listing font faces through Fontconfig.
#pragma once

#include <string>
#include <vector>

#include "watermark/system_fonts/font_face.h"

namespace engine {

// Every face of the fonts installed on the system (the folders of the Fontconfig configuration),
// ordered by file and face index. Empty, with a warning, when Fontconfig cannot be set up.
std::vector<FontFace> scan_installed_fonts();

// Every face of the font files in the given folders and their subfolders, ordered by file and index.
std::vector<FontFace> scan_font_folders(const std::vector<std::string>& folders);

}  // namespace engine
