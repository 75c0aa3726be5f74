// The luminance and colour-difference split of the colour noise reduction, on ProPhoto weights.
const float KR = 0.2880402;
const float KG = 0.7118741;
const float KB = 0.0000857;
const float CB_SCALE = 1.0 / (2.0 * (1.0 - KB));
const float CR_SCALE = 1.0 / (2.0 * (1.0 - KR));
const float CB_INV_SCALE = 2.0 * (1.0 - KB);
const float CR_INV_SCALE = 2.0 * (1.0 - KR);
