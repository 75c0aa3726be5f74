// Hue (degrees), saturation and lightness of linear values and back, for the zone and colour-editor
// steps of the grading.
vec3 grade_to_hsl(vec3 c) {
  const float mx = max(c.r, max(c.g, c.b));
  const float mn = min(c.r, min(c.g, c.b));
  const float d = mx - mn;
  float h = 0.0;
  if (d > 1e-5) {
    if (abs(mx - c.r) < 1e-5) {
      h = (c.g - c.b) / d + (c.g < c.b ? 6.0 : 0.0);
    } else if (abs(mx - c.g) < 1e-5) {
      h = (c.b - c.r) / d + 2.0;
    } else {
      h = (c.r - c.g) / d + 4.0;
    }
    h *= 60.0;
    if (h < 0.0) h += 360.0;
  }
  const float l = (mx + mn) / 2.0;
  float s = 0.0;
  if (l <= 0.5) {
    s = mx + mn <= 1e-5 ? 0.0 : d / (mx + mn);
  } else {
    s = d / (2.0 - mx - mn);
  }
  return vec3(h, s, l);
}

float grade_hue_channel(float lo, float hi, float t) {
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  if (t < 1.0 / 6.0) return lo + (hi - lo) * 6.0 * t;
  if (t < 0.5) return hi;
  if (t < 2.0 / 3.0) return lo + (hi - lo) * (2.0 / 3.0 - t) * 6.0;
  return lo;
}

vec3 grade_hue_colour(float h, float lo, float hi) {
  const float k = h / 360.0;
  return vec3(grade_hue_channel(lo, hi, k + 1.0 / 3.0), grade_hue_channel(lo, hi, k),
              grade_hue_channel(lo, hi, k - 1.0 / 3.0));
}

vec3 grade_from_hsl(vec3 hsl) {
  if (abs(hsl.y) < 1e-6) return vec3(hsl.z);
  const float l = hsl.z;
  const float q = l < 0.5 ? l * (1.0 + hsl.y) : l + hsl.y - l * hsl.y;
  return grade_hue_colour(hsl.x, 2.0 * l - q, q);
}

float hue_distance(float a, float b) {
  const float d = abs(a - b);
  return d > 180.0 ? 360.0 - d : d;
}

float wrap_hue(float h) {
  if (h < 0.0) return h + 360.0;
  if (h >= 360.0) return h - 360.0;
  return h;
}
