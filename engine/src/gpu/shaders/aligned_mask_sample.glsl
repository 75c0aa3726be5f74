// Nearest-cell sampling of a face's 512 × 512 aligned masks through the image-to-face affine, halves
// rounding to the even cell.
struct Affine {
  float fwd00;
  float fwd01;
  float fwd02;
  float fwd10;
  float fwd11;
  float fwd12;
  uint mask_offset;
  uint _pad;
};

// The index of the mask value the pixel lands on, or false outside the square.
bool aligned_mask_cell(Affine a, float px, float py, out uint cell) {
  const float ix = roundEven(a.fwd00 * px + a.fwd01 * py + a.fwd02);
  const float iy = roundEven(a.fwd10 * px + a.fwd11 * py + a.fwd12);
  cell = 0u;
  if (!(ix >= 0.0 && ix < 512.0 && iy >= 0.0 && iy < 512.0)) return false;
  cell = a.mask_offset + uint(iy) * 512u + uint(ix);
  return true;
}
