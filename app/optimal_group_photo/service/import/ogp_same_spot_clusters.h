// Joins the persons of a burst that clustering split by likeness alone. Across shots of one framing the
// same place holds the same person: shut eyes or a turned head can pull a face's likeness to that person
// just under the clustering threshold, and the face would become a person of its own without donors.
#pragma once

#include <bridge/records/cluster.h>

#include "app_export.h"

// Below this likeness a face is another person wherever it sits.
inline constexpr double kOgpSameSpotMinCosine = 0.4;
// How far two boxes, in fractions of their photos' sides, must cover each other to be the same place.
inline constexpr double kOgpSameSpotMinIou = 0.5;
// Photos whose shapes differ by more than this fraction are not shots of one framing.
inline constexpr double kOgpSameSpotShapeTolerance = 0.02;

// Joins two persons when a face of one sits in the same place as a face of the other on a shot of the same
// framing and their likeness reaches kOgpSameSpotMinCosine, the most alike pairs first; persons that share
// a photo are never joined. The joined person keeps the list position, id and representative of its larger
// part; its isolation, the totals and the statistics are computed again.
APP_EXPORT void ogpJoinSameSpotClusters(bridge::ClusterResult& result);
