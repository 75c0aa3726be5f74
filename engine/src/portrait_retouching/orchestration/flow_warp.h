// Applying the Warp stage's displacement fields to the working image: the GPU flow warp when a context is
// there, else bilinear resampling of 8-bit rows in parallel.
#pragma once

#include <cstdint>
#include <span>

#include "image/rgb8_image.h"
#include "image/working_rgb.h"
#include "portrait_retouching/orchestration/flow_warp_row.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

// Face fields, then hair fields. The GPU warps once by their sum; the CPU warps field by field, each one
// reading the previous result, and keeps every write inside the image. With no field the image comes back
// as it is.
WorkingRgb face_hair_warp(WorkingRgb image, std::span<const DisplacementField> face_fields,
                          std::span<const DisplacementField> hair_fields, uint32_t width, uint32_t height);

// The image warped by a full-image flow.
WorkingRgb flow_warp(const WorkingRgb& image, const DenseFlow& flow, uint32_t width, uint32_t height);

// Row j of the field's region warped by the field, columns i_begin … i_end − 1 of the region, written from
// out[0]: interpolated along x first.
void face_hair_warp_row(const Rgb8Image& source, const DisplacementField& field, uint32_t width, uint32_t height,
                        std::size_t j, std::size_t i_begin, std::size_t i_end, std::span<uint8_t> out);

}  // namespace engine
