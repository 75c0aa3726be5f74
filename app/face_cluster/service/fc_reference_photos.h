// Pure rules of naming by reference photos: which photos may serve, which face of a photo stands for its
// person, and the file name of a person's named cover.
#pragma once

#include <QString>
#include <bridge/records/cluster.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"

// Which face of a reference photo is its person: the surest detection, or the largest box (a saved avatar
// may hold neighbours cut at its edges); ties go to the higher score, then to the first.
enum class FcReferenceFaceRule { HighestScore, LargestBox };

// A .jpg, .jpeg or .png file by its name, in any case.
APP_EXPORT bool fcIsReferencePhotoName(const QString& path);

// The embedding of the chosen face on the photo: from the image result for this path (paths compared
// normalised), else from the first one. None when the job failed or found no usable face.
APP_EXPORT std::optional<std::vector<float>> fcReferenceFaceFeature(const bridge::ClusterResult& result,
                                                                    const QString& photoPath,
                                                                    FcReferenceFaceRule rule);

// "<cluster id>_<name made safe><source extension in lower case>", ".jpg" when the source has none.
APP_EXPORT QString fcNamedCoverFileName(std::int64_t clusterId, const QString& name, const QString& sourcePath);
