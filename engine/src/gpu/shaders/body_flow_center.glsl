// The Gaussian pushes of the body slimming centres, summed at one pixel.
struct Center {
  float cx;
  float cy;
  float dir_x;
  float dir_y;
  float sigma;
  float max_disp;
  float _pad0;
  float _pad1;
};
