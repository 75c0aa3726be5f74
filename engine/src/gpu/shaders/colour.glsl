// Colour constants shared by the compute shaders: the sRGB transfer curve and the linear sRGB (D65) ↔
// ProPhoto (D50) matrices with Bradford adaptation, to seven decimals.

float srgb_to_lin(float v) {
  return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}

float lin_to_srgb(float v) {
  return v <= 0.0031308 ? v * 12.92 : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}

vec3 lin_srgb_to_pp(vec3 c) {
  return vec3(dot(vec3(0.5294214, 0.3301808, 0.1405479), c),
              dot(vec3(0.0983776, 0.8734059, 0.0281618), c),
              dot(vec3(0.0168759, 0.1176417, 0.8651471), c));
}

vec3 pp_to_lin_srgb(vec3 c) {
  return vec3(dot(vec3(2.0338256, -0.7275502, -0.3067233), c),
              dot(vec3(-0.2288076, 1.2318353, -0.0029270), c),
              dot(vec3(-0.0085596, -0.1533116, 1.1622539), c));
}

const vec3 PP_LUMA = vec3(0.2880402, 0.7118741, 0.0000857);
const vec3 REC601_LUMA = vec3(0.299, 0.587, 0.114);
