// CIE L*a*b* (D65) of linear sRGB colours and back, the way back clipped to the sRGB gamut.
float lab_f(float t) { return t > 0.008856452 ? pow(t, 1.0 / 3.0) : t / (3.0 * 0.04280618) + 4.0 / 29.0; }

float lab_f_inverse(float t) { return t > 6.0 / 29.0 ? t * t * t : 3.0 * 0.04280618 * (t - 4.0 / 29.0); }

vec3 srgb_to_lab(vec3 c) {
  const float x = dot(vec3(0.4124, 0.3576, 0.1805), c) / 0.95047;
  const float y = dot(vec3(0.2126, 0.7152, 0.0722), c);
  const float z = dot(vec3(0.0193, 0.1192, 0.9505), c) / 1.08883;
  const float fy = lab_f(y);
  return vec3(116.0 * fy - 16.0, 500.0 * (lab_f(x) - fy), 200.0 * (fy - lab_f(z)));
}

vec3 lab_to_srgb(vec3 lab) {
  const float fy = (lab.x + 16.0) / 116.0;
  const vec3 xyz = vec3(0.95047 * lab_f_inverse(fy + lab.y / 500.0), lab_f_inverse(fy),
                        1.08883 * lab_f_inverse(fy - lab.z / 200.0));
  return clamp(vec3(dot(vec3(3.2406, -1.5372, -0.4986), xyz), dot(vec3(-0.9689, 1.8758, 0.0415), xyz),
                    dot(vec3(0.0557, -0.2040, 1.0570), xyz)),
               0.0, 1.0);
}
