// The 256-bit vector loops of the Lab plane conversions: the plain formulas' operations in their order, eight
// pixels at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "optimal_group_photo/ogp_face_composite/lab_d50_tables.h"

namespace engine {

#if defined(__x86_64__)
// Each converts the first pixels of the run, eight at a time, and returns how many it did; the caller converts
// the rest. The forward one leaves at least one pixel, as its gathers read a byte past each pixel's three.
size_t srgb8_to_lab_d50_avx2(const LabTables& t, const uint8_t* rgb, size_t n, float* l, float* a, float* b);
size_t lab_d50_to_srgb8_avx2(const LabTables& t, const float* l, const float* a, const float* b, size_t n,
                             uint8_t* rgb);
#endif

}  // namespace engine
