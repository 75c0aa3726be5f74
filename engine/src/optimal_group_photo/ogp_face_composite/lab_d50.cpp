#include "optimal_group_photo/ogp_face_composite/lab_d50.h"

#include <bit>
#include <cmath>
#include <stdexcept>

#include "image/vector_kernels.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50_avx2.h"
#include "optimal_group_photo/ogp_face_composite/lab_d50_tables.h"

namespace engine {
namespace {

Rgb3f lab_matrix_apply(const Matrix3f& m, Rgb3f v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// The cube root of a positive normal finite float: with x = m · 2^(3q + r), the guess for m · 2^r scaled by
// 2^q, then one Halley step in double, which cubes the guess's error far below a float's last place. Within one
// unit in the last place of std::cbrt, at a fraction of its cost and latency; it runs once a pixel per channel.
float positive_cbrt(const LabTables& t, float x) {
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const uint32_t exponent = (bits >> 23) + 2;  // the power of two is exponent − 129 = 3q + r
  const int64_t q = static_cast<int64_t>(exponent / 3) - 43;
  const double scale = std::bit_cast<double>(static_cast<uint64_t>(q + 1023) << 52);
  const double y = t.cbrt_guesses[(exponent % 3) * kCbrtParts + ((bits >> 15) & (kCbrtParts - 1))] * scale;
  const double v = x, y3 = y * y * y;
  return static_cast<float>(y * (y3 + 2.0 * v) / (2.0 * y3 + v));
}

// Past the threshold t is positive and normal; infinity and NaN keep std::cbrt's answers.
float lab_f(const LabTables& tables, float t) {
  if (!(t > 0.008856452f)) return t / 0.12841856f + 0.13793103f;
  return t < 3.0e38f ? positive_cbrt(tables, t) : std::cbrt(t);
}

float lab_f_inverse(float t) { return t > 0.20689656f ? t * t * t : (t - 0.13793103f) * 0.12841856f; }

float non_negative(float v) { return v > 0.0f ? v : 0.0f; }

// The same byte as a bisection over the steps for every float; values below the first step (NaN too) give 0.
uint8_t linear_to_encoded_byte(const LabTables& tables, float linear) {
  if (!(linear >= tables.steps[1])) return 0;
  if (linear >= tables.steps[255]) return 255;
  // Here 0 < linear < steps[255] <= 1, so the part is below kEncodeBuckets and the byte below 255.
  const size_t byte = tables.first_byte[static_cast<size_t>(linear * static_cast<float>(kEncodeBuckets))];
  return static_cast<uint8_t>(byte + (tables.steps[byte + 1] <= linear ? 1 : 0));
}

LabD50 lab_of(const LabTables& t, const uint8_t* rgb) {
  const Rgb3f linear{t.linear_of_byte[rgb[0]], t.linear_of_byte[rgb[1]], t.linear_of_byte[rgb[2]]};
  const Rgb3f xyz = lab_matrix_apply(t.prophoto_to_xyz, lab_matrix_apply(t.srgb_to_prophoto, linear));
  const float fx = lab_f(t, non_negative(xyz[0] / kD50WhiteX));
  const float fy = lab_f(t, non_negative(xyz[1]));
  const float fz = lab_f(t, non_negative(xyz[2] / kD50WhiteZ));
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

std::array<uint8_t, 3> srgb8_of(const LabTables& t, LabD50 lab) {
  const float fy = (lab.l + 16.0f) / 116.0f;
  const float fx = fy + lab.a / 500.0f;
  const float fz = fy - lab.b / 200.0f;
  const Rgb3f xyz{lab_f_inverse(fx) * kD50WhiteX, lab_f_inverse(fy), lab_f_inverse(fz) * kD50WhiteZ};
  Rgb3f prophoto = lab_matrix_apply(t.xyz_to_prophoto, xyz);
  for (float& v : prophoto) v = non_negative(v);
  const Rgb3f linear = lab_matrix_apply(t.prophoto_to_srgb, prophoto);
  return {linear_to_encoded_byte(t, linear[0]), linear_to_encoded_byte(t, linear[1]),
          linear_to_encoded_byte(t, linear[2])};
}

size_t plane_size(const LabPlaneSpans& lab, size_t bytes) {
  const size_t n = lab.l.size();
  if (lab.a.size() != n || lab.b.size() != n || bytes != 3 * n) {
    throw std::logic_error("Lab planes must hold one value for each three bytes");
  }
  return n;
}

}  // namespace

LabD50 srgb8_to_lab_d50(const uint8_t* rgb) { return lab_of(lab_tables(), rgb); }

std::array<uint8_t, 3> lab_d50_to_srgb8(LabD50 lab) { return srgb8_of(lab_tables(), lab); }

bool lab_kernel_available(LabKernel kernel) { return kernel == LabKernel::plain || cpu_runs_avx2(); }

void srgb8_to_lab_d50_planes_by(LabKernel kernel, std::span<const uint8_t> rgb, const LabPlaneSpans& lab) {
  const size_t n = plane_size(lab, rgb.size());
  const LabTables& t = lab_tables();
  size_t p = 0;
#if defined(__x86_64__)
  if (kernel == LabKernel::avx2) p = srgb8_to_lab_d50_avx2(t, rgb.data(), n, lab.l.data(), lab.a.data(), lab.b.data());
#endif
  for (; p < n; ++p) {
    const LabD50 v = lab_of(t, rgb.data() + 3 * p);
    lab.l[p] = v.l;
    lab.a[p] = v.a;
    lab.b[p] = v.b;
  }
}

void lab_d50_planes_to_srgb8_by(LabKernel kernel, const LabPlaneSpans& lab, std::span<uint8_t> rgb) {
  const size_t n = plane_size(lab, rgb.size());
  const LabTables& t = lab_tables();
  size_t p = 0;
#if defined(__x86_64__)
  if (kernel == LabKernel::avx2) p = lab_d50_to_srgb8_avx2(t, lab.l.data(), lab.a.data(), lab.b.data(), n, rgb.data());
#endif
  for (; p < n; ++p) {
    const auto bytes = srgb8_of(t, {lab.l[p], lab.a[p], lab.b[p]});
    std::copy(bytes.begin(), bytes.end(), rgb.begin() + std::ptrdiff_t(3 * p));
  }
}

namespace {
LabKernel fastest_lab_kernel() {
  static const LabKernel kernel = lab_kernel_available(LabKernel::avx2) ? LabKernel::avx2 : LabKernel::plain;
  return kernel;
}
}  // namespace

void srgb8_to_lab_d50_planes(std::span<const uint8_t> rgb, const LabPlaneSpans& lab) {
  srgb8_to_lab_d50_planes_by(fastest_lab_kernel(), rgb, lab);
}

void lab_d50_planes_to_srgb8(const LabPlaneSpans& lab, std::span<uint8_t> rgb) {
  lab_d50_planes_to_srgb8_by(fastest_lab_kernel(), lab, rgb);
}

}  // namespace engine
