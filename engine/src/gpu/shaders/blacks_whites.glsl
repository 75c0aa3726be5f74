// The blacks and whites offset curves over the perceptual value (1/255 units) and the luminance mapping
// they drive.
const float BW_Y_MAX = 1.03975396;
const float WP_T[7] = float[7](0.0, 51.0, 102.0, 153.0, 204.0, 217.0, 255.0);
const float WP_D[7] = float[7](0.0, 60.0 - 51.0, 137.5 - 102.0, 207.5 - 153.0, 254.0 - 204.0, 255.0 - 217.0, 0.0);
const float WM_T[7] = float[7](0.0, 51.0, 102.0, 153.0, 204.0, 242.0, 255.0);
const float WM_D[7] = float[7](0.0, 51.0 - 50.0, 102.0 - 97.0, 153.0 - 140.5, 204.0 - 182.5, 242.0 - 219.0, 0.0);
const float B_T[5] = float[5](0.0, 64.0, 128.0, 191.0, 255.0);
const float BP_D[5] = float[5](0.0, 85.0 - 64.0, 146.0 - 128.0, 197.5 - 191.0, 0.0);
const float BM_D[5] = float[5](0.0, 64.0 - 4.5, 128.0 - 90.5, 191.0 - 176.5, 0.0);

// Linear interpolation of a curve's offsets at t (both in 0..1 once divided by 255).
float whites_offset(float t, bool raised) {
  const float x = clamp(t * 255.0, 0.0, 255.0);
  for (int i = 0; i < 6; ++i) {
    const float x0 = raised ? WP_T[i] : WM_T[i];
    const float x1 = raised ? WP_T[i + 1] : WM_T[i + 1];
    if (x <= x1) {
      const float d0 = raised ? WP_D[i] : WM_D[i];
      const float d1 = raised ? WP_D[i + 1] : WM_D[i + 1];
      const float u = x1 - x0 <= 1e-9 ? 0.0 : (x - x0) / (x1 - x0);
      return (d0 + u * (d1 - d0)) / 255.0;
    }
  }
  return 0.0;
}

float blacks_offset(float t, bool raised) {
  const float x = clamp(t * 255.0, 0.0, 255.0);
  for (int i = 0; i < 4; ++i) {
    if (x <= B_T[i + 1]) {
      const float d0 = raised ? BP_D[i] : BM_D[i];
      const float d1 = raised ? BP_D[i + 1] : BM_D[i + 1];
      const float u = (x - B_T[i]) / (B_T[i + 1] - B_T[i]);
      return (d0 + u * (d1 - d0)) / 255.0;
    }
  }
  return 0.0;
}

float map_blacks_whites(float y, float blacks, float whites) {
  if (y > BW_Y_MAX) return y;
  y = max(y, 0.0);
  if (abs(blacks) < 1e-6 && abs(whites) < 1e-6) return y;
  float t = clamp(min(pow(y, 1.0 / 1.8), 1.0), 0.0, 1.0);
  const float b = clamp(blacks, -1.0, 1.0);
  const float w = clamp(whites, -1.0, 1.0);
  if (abs(b) > 1e-6) t = b > 0.0 ? min(t + b * blacks_offset(t, true), 1.0) : max(t + b * blacks_offset(t, false), 0.0);
  if (abs(w) > 1e-6) t = w > 0.0 ? min(t + w * whites_offset(t, true), 1.0) : max(t + w * whites_offset(t, false), 0.0);
  return min(pow(max(t, 0.0), 1.8), BW_Y_MAX);
}
