// HSV of sRGB-encoded colours, hue in degrees. `eps` decides when a channel difference counts; with
// `inclusive` a difference equal to it counts too. A hue outside 0..360 goes through the sector tests of
// the way back unchanged.

// The remainder that keeps the sign of x.
float trunc_mod(float x, float y) { return x - y * trunc(x / y); }

vec3 rgb_to_hsv(vec3 c, float eps, bool inclusive) {
  const float mx = max(c.r, max(c.g, c.b));
  const float mn = min(c.r, min(c.g, c.b));
  const float d = mx - mn;
  float h = 0.0;
  if (inclusive ? d >= eps : d > eps) {
    if (abs(mx - c.r) < eps) {
      h = 60.0 * trunc_mod((c.g - c.b) / d, 6.0);
    } else if (abs(mx - c.g) < eps) {
      h = 60.0 * ((c.b - c.r) / d + 2.0);
    } else {
      h = 60.0 * ((c.r - c.g) / d + 4.0);
    }
  }
  if (h < 0.0) h += 360.0;
  const float s = (inclusive ? mx >= eps : mx > eps) ? d / mx : 0.0;
  return vec3(h, s, mx);
}

vec3 hsv_to_rgb(vec3 hsv) {
  const float c = hsv.z * hsv.y;
  const float x = c * (1.0 - abs(trunc_mod(hsv.x / 60.0, 2.0) - 1.0));
  const float m = hsv.z - c;
  vec3 rgb;
  if (hsv.x < 60.0) {
    rgb = vec3(c, x, 0.0);
  } else if (hsv.x < 120.0) {
    rgb = vec3(x, c, 0.0);
  } else if (hsv.x < 180.0) {
    rgb = vec3(0.0, c, x);
  } else if (hsv.x < 240.0) {
    rgb = vec3(0.0, x, c);
  } else if (hsv.x < 300.0) {
    rgb = vec3(x, 0.0, c);
  } else {
    rgb = vec3(c, 0.0, x);
  }
  return rgb + vec3(m);
}
