// What the roster page reads off the loaded lists to enable its commands and draw its counts: display
// names, unnamed and seated faces, rows and bindings. Pure functions; nothing is loaded here.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"

// The face's matched name trimmed; else the stored name of its bound single photo among `idImages`; else empty.
APP_EXPORT QString gprFaceDisplayName(const GprGroupFace& face, const std::vector<GprIdImage>& idImages);
APP_EXPORT bool gprFaceIsUnnamed(const GprGroupFace& face, const std::vector<GprIdImage>& idImages);
// Seated or not.
APP_EXPORT int gprUnnamedFaceCount(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages);
APP_EXPORT int gprDistinctGridRowCount(const std::vector<GprGroupFace>& faces);
// The smallest and the largest row among the seated faces; none when no face is seated.
APP_EXPORT std::optional<std::pair<std::int64_t, std::int64_t>> gprGridRowBounds(const std::vector<GprGroupFace>& faces);
// The first face in list order bound to the single photo.
APP_EXPORT std::optional<GprGroupFace> gprFaceBoundToIdImage(const std::vector<GprGroupFace>& faces,
                                                             std::int64_t idImageId);
APP_EXPORT bool gprAnyIdImageBound(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages);
APP_EXPORT int gprSeatedFaceCount(const std::vector<GprGroupFace>& faces);
APP_EXPORT int gprUnnamedSeatedFaceCount(const std::vector<GprGroupFace>& faces, const std::vector<GprIdImage>& idImages);
