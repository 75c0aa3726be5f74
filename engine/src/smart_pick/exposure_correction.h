// A dark (bright) photo has the contrast of its detail squeezed towards black (white): its Laplacian
// variance falls with the square of that squeeze though nothing is out of focus. Before the sharpness of a
// gray image is measured, its tones are stretched back around the end they were pushed to, until its mean
// sits at mid-grey — but never so far that its highlights (shadows) would leave the 0..255 range, so a
// low-key photo whose stars or lamps already reach white is measured as it is.
#pragma once

#include "image/rgb8_image.h"
#include "smart_pick/gray_image.h"
#include "smart_pick/luma_spread.h"

namespace engine {

struct ExposureCorrection {
  float gain = 1;           // 1 leaves the image as it is
  bool from_white = false;  // the stretch is around white (a bright image) instead of black
  bool operator==(const ExposureCorrection&) const = default;
};

// The stretch that brings a photo of these tones to a normal exposure, at most 8 times; none for a photo
// whose mean lies within half a stop of mid-grey.
ExposureCorrection exposure_correction(const LumaSpread& spread);

// The gray image with every value stretched away from black (white) by the correction's gain.
GrayImage exposure_corrected(GrayImage gray, const ExposureCorrection& correction);
// The same stretch of every sample of a photo, kept within 0..255: the face detector and the eye model
// see a dark or washed-out face as it would look exposed right.
Rgb8Image exposure_corrected(Rgb8Image photo, const ExposureCorrection& correction);

}  // namespace engine
