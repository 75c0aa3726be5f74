// The one table of the retouch adjustment fields, in declaration order (the order the engine record and
// the preset table follow). Every serialisation of a state (preset rows, sidecar text, engine values) and
// every test and reset is driven from it, so they cannot drift apart.
//
// X(kind, name, default, module, preset column, preset flag rule, record index, wire position,
//   sidecar position)
//   kind             Real (double), Integer (int64), Flag (bool) or Points (flat x, y list)
//   default          the initial value (a flag as 1 or 0; a point list is always the identity curve)
//   preset column    the column of pr_presets, nullptr for the crop, which presets never store
//   preset flag rule how a stored flag reads back: only 1 is true, or only 0 is false
//   record index     1..166 in the engine record, 0 for the link flags and the crop
//   wire position    1..166 in the engine calls' value run, 0 where the record has no value
//   sidecar position 1..187: the attribute's line among the sidecar's attributes
#pragma once

// clang-format off
#define PR_ADJUST_FIELDS(X) \
  X(Real, flawRemovalDegree, 0.0, Skin, "flaw_removal_degree", NotAFlag, 1, 1, 1) \
  X(Real, flawRemovalBodyDegree, 0.0, Skin, "flaw_removal_body_degree", NotAFlag, 2, 2, 2) \
  X(Real, retouchDegree, 0.0, Skin, "retouch_degree", NotAFlag, 3, 3, 3) \
  X(Real, retouchBodyDegree, 0.0, Skin, "retouch_body_degree", NotAFlag, 4, 4, 4) \
  X(Real, neutralGraySkinDegree, 0.0, Skin, "neutral_gray_skin_degree", NotAFlag, 5, 5, 5) \
  X(Real, skinWhiteningDegree, 0.0, Skin, "skin_whitening_degree", NotAFlag, 6, 8, 6) \
  X(Real, skinBrightnessDegree, 0.0, Skin, "skin_brightness_degree", NotAFlag, 7, 6, 7) \
  X(Real, skinClarityDegree, 0.0, Skin, "skin_clarity_degree", NotAFlag, 8, 7, 8) \
  X(Real, skinToneUnifyBodyDegree, 0.0, Skin, "skin_tone_unify_body_degree", NotAFlag, 9, 9, 9) \
  X(Real, skinTemperature, 0.0, Skin, "skin_temperature", NotAFlag, 10, 10, 10) \
  X(Real, skinTint, 0.0, Skin, "skin_tint", NotAFlag, 11, 11, 11) \
  X(Integer, skinPresetIndex, 0, Skin, "skin_preset_index", NotAFlag, 12, 12, 187) \
  X(Real, skinPresetDegree, 0.6, Skin, "skin_preset_degree", NotAFlag, 13, 13, 12) \
  X(Real, faceSlimmingDegree, 0.0, Face, "face_slimming_degree", NotAFlag, 14, 16, 13) \
  X(Real, cheekboneLeft, 0.0, Face, "cheekbone_left", NotAFlag, 15, 17, 14) \
  X(Real, cheekboneRight, 0.0, Face, "cheekbone_right", NotAFlag, 16, 18, 15) \
  X(Flag, cheekboneLinked, 1, Face, "cheekbone_linked", OnlyOneIsTrue, 0, 0, 165) \
  X(Real, jawlineLeft, 0.0, Face, "jawline_left", NotAFlag, 17, 19, 16) \
  X(Real, jawlineRight, 0.0, Face, "jawline_right", NotAFlag, 18, 20, 17) \
  X(Flag, jawlineLinked, 1, Face, "jawline_linked", OnlyOneIsTrue, 0, 0, 166) \
  X(Real, faceWidthAdjust, 0.0, Face, "face_width_adjust", NotAFlag, 19, 21, 18) \
  X(Real, faceShortAdjust, 0.0, Face, "face_short_adjust", NotAFlag, 20, 22, 19) \
  X(Real, smallFaceAdjust, 0.0, Face, "small_face_adjust", NotAFlag, 21, 23, 20) \
  X(Real, philtrumAdjust, 0.0, Face, "philtrum_adjust", NotAFlag, 22, 24, 21) \
  X(Real, middleFaceAdjust, 0.0, Face, "middle_face_adjust", NotAFlag, 23, 25, 22) \
  X(Real, lowerFaceAdjust, 0.0, Face, "lower_face_adjust", NotAFlag, 24, 26, 23) \
  X(Real, chinLengthAdjust, 0.0, Face, "chin_length_adjust", NotAFlag, 25, 27, 24) \
  X(Real, pointedChinLeft, 0.0, Face, "pointed_chin_left", NotAFlag, 26, 28, 25) \
  X(Real, pointedChinRight, 0.0, Face, "pointed_chin_right", NotAFlag, 27, 29, 26) \
  X(Flag, pointedChinLinked, 1, Face, "pointed_chin_linked", OnlyOneIsTrue, 0, 0, 167) \
  X(Real, chinTuckAdjust, 0.0, Face, "chin_tuck_adjust", NotAFlag, 28, 30, 27) \
  X(Real, browThicknessLeft, 0.0, Face, "brow_thickness_left", NotAFlag, 29, 31, 28) \
  X(Real, browThicknessRight, 0.0, Face, "brow_thickness_right", NotAFlag, 30, 32, 29) \
  X(Flag, browThicknessLinked, 1, Face, "brow_thickness_linked", OnlyOneIsTrue, 0, 0, 168) \
  X(Real, browDistanceLeft, 0.0, Face, "brow_distance_left", NotAFlag, 31, 33, 30) \
  X(Real, browDistanceRight, 0.0, Face, "brow_distance_right", NotAFlag, 32, 34, 31) \
  X(Flag, browDistanceLinked, 1, Face, "brow_distance_linked", OnlyOneIsTrue, 0, 0, 169) \
  X(Real, browTiltLeft, 0.0, Face, "brow_tilt_left", NotAFlag, 33, 35, 32) \
  X(Real, browTiltRight, 0.0, Face, "brow_tilt_right", NotAFlag, 34, 36, 33) \
  X(Flag, browTiltLinked, 1, Face, "brow_tilt_linked", OnlyOneIsTrue, 0, 0, 170) \
  X(Real, browShapeLeft, 0.0, Face, "brow_shape_left", NotAFlag, 35, 37, 34) \
  X(Real, browShapeRight, 0.0, Face, "brow_shape_right", NotAFlag, 36, 38, 35) \
  X(Flag, browShapeLinked, 1, Face, "brow_shape_linked", OnlyOneIsTrue, 0, 0, 171) \
  X(Real, browPositionLeft, 0.0, Face, "brow_position_left", NotAFlag, 37, 39, 36) \
  X(Real, browPositionRight, 0.0, Face, "brow_position_right", NotAFlag, 38, 40, 37) \
  X(Flag, browPositionLinked, 1, Face, "brow_position_linked", OnlyOneIsTrue, 0, 0, 172) \
  X(Real, eyeSizeLeft, 0.0, Face, "eye_size_left", NotAFlag, 39, 41, 38) \
  X(Real, eyeSizeRight, 0.0, Face, "eye_size_right", NotAFlag, 40, 42, 39) \
  X(Flag, eyeSizeLinked, 1, Face, "eye_size_linked", OnlyZeroIsFalse, 0, 0, 173) \
  X(Real, eyeDistanceLeft, 0.0, Face, "eye_distance_left", NotAFlag, 41, 43, 40) \
  X(Real, eyeDistanceRight, 0.0, Face, "eye_distance_right", NotAFlag, 42, 44, 41) \
  X(Flag, eyeDistanceLinked, 1, Face, "eye_distance_linked", OnlyZeroIsFalse, 0, 0, 174) \
  X(Real, eyeTiltLeft, 0.0, Face, "eye_tilt_left", NotAFlag, 43, 45, 42) \
  X(Real, eyeTiltRight, 0.0, Face, "eye_tilt_right", NotAFlag, 44, 46, 43) \
  X(Flag, eyeTiltLinked, 1, Face, "eye_tilt_linked", OnlyZeroIsFalse, 0, 0, 175) \
  X(Real, eyePositionLeft, 0.0, Face, "eye_position_left", NotAFlag, 45, 47, 44) \
  X(Real, eyePositionRight, 0.0, Face, "eye_position_right", NotAFlag, 46, 48, 45) \
  X(Flag, eyePositionLinked, 1, Face, "eye_position_linked", OnlyZeroIsFalse, 0, 0, 176) \
  X(Real, noseSizeAdjust, 0.0, Face, "nose_size_adjust", NotAFlag, 47, 50, 46) \
  X(Real, noseHeightAdjust, 0.0, Face, "nose_height_adjust", NotAFlag, 48, 51, 47) \
  X(Real, noseLrAdjust, 0.0, Face, "nose_lr_adjust", NotAFlag, 49, 52, 48) \
  X(Real, noseBridgeAdjust, 0.0, Face, "nose_bridge_adjust", NotAFlag, 50, 53, 49) \
  X(Real, noseAlaAdjust, 0.0, Face, "nose_ala_adjust", NotAFlag, 51, 54, 50) \
  X(Real, noseTipAdjust, 0.0, Face, "nose_tip_adjust", NotAFlag, 52, 55, 51) \
  X(Real, mouthSizeAdjust, 0.0, Face, "mouth_size_adjust", NotAFlag, 53, 56, 52) \
  X(Real, mouthWidthAdjust, 0.0, Face, "mouth_width_adjust", NotAFlag, 54, 57, 53) \
  X(Real, mouthUdAdjust, 0.0, Face, "mouth_ud_adjust", NotAFlag, 55, 58, 54) \
  X(Real, mouthLrAdjust, 0.0, Face, "mouth_lr_adjust", NotAFlag, 56, 59, 55) \
  X(Real, mouthTiltAdjust, 0.0, Face, "mouth_tilt_adjust", NotAFlag, 57, 60, 56) \
  X(Real, teethWhiteningDegree, 0.0, RetouchDetail, "teeth_whitening_degree", NotAFlag, 58, 14, 57) \
  X(Real, eyeBrighteningDegree, 0.0, RetouchDetail, "eye_brightening_degree", NotAFlag, 59, 15, 58) \
  X(Real, aiBodyReshaping, 0.0, Body, "ai_body_reshaping", NotAFlag, 60, 61, 59) \
  X(Real, headShrinkAdjust, 0.0, Body, "head_shrink_adjust", NotAFlag, 61, 49, 60) \
  X(Real, neckLengthAdjust, 0.0, Body, "neck_length_adjust", NotAFlag, 62, 62, 61) \
  X(Real, neckSlimming, 0.0, Body, "neck_slimming", NotAFlag, 63, 63, 62) \
  X(Real, armSlimming, 0.0, Body, "arm_slimming", NotAFlag, 64, 64, 63) \
  X(Real, waistSlimming, 0.0, Body, "waist_slimming", NotAFlag, 65, 65, 64) \
  X(Real, waistLengthAdjust, 0.0, Body, "waist_length_adjust", NotAFlag, 66, 66, 65) \
  X(Real, upperBodyLengthAdjust, 0.0, Body, "upper_body_length_adjust", NotAFlag, 67, 67, 66) \
  X(Real, legLengthening, 0.0, Body, "leg_lengthening", NotAFlag, 68, 68, 67) \
  X(Real, longLegs, 0.0, Body, "long_legs", NotAFlag, 69, 69, 68) \
  X(Real, legSlimming, 0.0, Body, "leg_slimming", NotAFlag, 70, 70, 69) \
  X(Real, hairCrownAdjust, 0.0, Hair, "hair_crown_adjust", NotAFlag, 71, 71, 70) \
  X(Real, hairVolumeLeft, 0.0, Hair, "hair_volume_left", NotAFlag, 72, 72, 71) \
  X(Real, hairVolumeRight, 0.0, Hair, "hair_volume_right", NotAFlag, 73, 73, 72) \
  X(Flag, hairVolumeLinked, 1, Hair, "hair_volume_linked", OnlyZeroIsFalse, 0, 0, 177) \
  X(Real, hairlineAdjust, 0.0, Hair, "hairline_adjust", NotAFlag, 74, 74, 73) \
  X(Real, globalTemperature, 0.0, WhiteBalance, "global_temperature", NotAFlag, 75, 75, 74) \
  X(Real, globalTint, 0.0, WhiteBalance, "global_tint", NotAFlag, 76, 76, 75) \
  X(Real, exposure, 0.0, Tone, "exposure", NotAFlag, 77, 77, 76) \
  X(Real, contrast, 0.0, Tone, "contrast", NotAFlag, 78, 78, 77) \
  X(Real, colorBrightness, 0.0, Tone, "color_brightness", NotAFlag, 79, 79, 78) \
  X(Real, highlights, 0.0, Tone, "highlights", NotAFlag, 80, 80, 79) \
  X(Real, shadows, 0.0, Tone, "shadows", NotAFlag, 81, 81, 80) \
  X(Real, whites, 0.0, Tone, "whites", NotAFlag, 82, 82, 81) \
  X(Real, blacks, 0.0, Tone, "blacks", NotAFlag, 83, 83, 82) \
  X(Real, clarity, 0.0, Tone, "clarity", NotAFlag, 84, 84, 83) \
  X(Real, dehaze, 0.0, Tone, "dehaze", NotAFlag, 85, 85, 84) \
  X(Real, vibrance, 0.0, Tone, "vibrance", NotAFlag, 86, 86, 85) \
  X(Real, colorSaturation, 0.0, Tone, "color_saturation", NotAFlag, 87, 87, 86) \
  X(Real, curveHighlights, 0.0, ParametricCurve, "curve_highlights", NotAFlag, 88, 88, 87) \
  X(Real, curveLights, 0.0, ParametricCurve, "curve_lights", NotAFlag, 89, 89, 88) \
  X(Real, curveDarks, 0.0, ParametricCurve, "curve_darks", NotAFlag, 90, 90, 89) \
  X(Real, curveShadows, 0.0, ParametricCurve, "curve_shadows", NotAFlag, 91, 91, 90) \
  X(Real, curveShadowSplit, 0.25, ParametricCurve, "curve_shadow_split", NotAFlag, 92, 92, 91) \
  X(Real, curveMidtoneSplit, 0.5, ParametricCurve, "curve_midtone_split", NotAFlag, 93, 93, 92) \
  X(Real, curveHighlightSplit, 0.75, ParametricCurve, "curve_highlight_split", NotAFlag, 94, 94, 93) \
  X(Points, curveRgbPoints, 0, PointCurves, "curve_rgb_points", NotAFlag, 95, 95, 181) \
  X(Points, curveLumaPoints, 0, PointCurves, "curve_luma_points", NotAFlag, 96, 96, 182) \
  X(Points, curveRedPoints, 0, PointCurves, "curve_red_points", NotAFlag, 97, 97, 183) \
  X(Points, curveGreenPoints, 0, PointCurves, "curve_green_points", NotAFlag, 98, 98, 184) \
  X(Points, curveBluePoints, 0, PointCurves, "curve_blue_points", NotAFlag, 99, 99, 185) \
  X(Real, hslRedHue, 0.0, Hsl, "hsl_red_hue", NotAFlag, 100, 100, 94) \
  X(Real, hslRedSat, 0.0, Hsl, "hsl_red_sat", NotAFlag, 101, 101, 95) \
  X(Real, hslRedLum, 0.0, Hsl, "hsl_red_lum", NotAFlag, 102, 102, 96) \
  X(Real, hslOrangeHue, 0.0, Hsl, "hsl_orange_hue", NotAFlag, 103, 103, 97) \
  X(Real, hslOrangeSat, 0.0, Hsl, "hsl_orange_sat", NotAFlag, 104, 104, 98) \
  X(Real, hslOrangeLum, 0.0, Hsl, "hsl_orange_lum", NotAFlag, 105, 105, 99) \
  X(Real, hslYellowHue, 0.0, Hsl, "hsl_yellow_hue", NotAFlag, 106, 106, 100) \
  X(Real, hslYellowSat, 0.0, Hsl, "hsl_yellow_sat", NotAFlag, 107, 107, 101) \
  X(Real, hslYellowLum, 0.0, Hsl, "hsl_yellow_lum", NotAFlag, 108, 108, 102) \
  X(Real, hslGreenHue, 0.0, Hsl, "hsl_green_hue", NotAFlag, 109, 109, 103) \
  X(Real, hslGreenSat, 0.0, Hsl, "hsl_green_sat", NotAFlag, 110, 110, 104) \
  X(Real, hslGreenLum, 0.0, Hsl, "hsl_green_lum", NotAFlag, 111, 111, 105) \
  X(Real, hslAquaHue, 0.0, Hsl, "hsl_aqua_hue", NotAFlag, 112, 112, 106) \
  X(Real, hslAquaSat, 0.0, Hsl, "hsl_aqua_sat", NotAFlag, 113, 113, 107) \
  X(Real, hslAquaLum, 0.0, Hsl, "hsl_aqua_lum", NotAFlag, 114, 114, 108) \
  X(Real, hslBlueHue, 0.0, Hsl, "hsl_blue_hue", NotAFlag, 115, 115, 109) \
  X(Real, hslBlueSat, 0.0, Hsl, "hsl_blue_sat", NotAFlag, 116, 116, 110) \
  X(Real, hslBlueLum, 0.0, Hsl, "hsl_blue_lum", NotAFlag, 117, 117, 111) \
  X(Real, hslPurpleHue, 0.0, Hsl, "hsl_purple_hue", NotAFlag, 118, 118, 112) \
  X(Real, hslPurpleSat, 0.0, Hsl, "hsl_purple_sat", NotAFlag, 119, 119, 113) \
  X(Real, hslPurpleLum, 0.0, Hsl, "hsl_purple_lum", NotAFlag, 120, 120, 114) \
  X(Real, hslMagentaHue, 0.0, Hsl, "hsl_magenta_hue", NotAFlag, 121, 121, 115) \
  X(Real, hslMagentaSat, 0.0, Hsl, "hsl_magenta_sat", NotAFlag, 122, 122, 116) \
  X(Real, hslMagentaLum, 0.0, Hsl, "hsl_magenta_lum", NotAFlag, 123, 123, 117) \
  X(Real, cgShadowHue, 0.0, ColorGrading, "cg_shadow_hue", NotAFlag, 124, 124, 118) \
  X(Real, cgShadowSat, 0.0, ColorGrading, "cg_shadow_sat", NotAFlag, 125, 125, 119) \
  X(Real, cgShadowLum, 0.0, ColorGrading, "cg_shadow_lum", NotAFlag, 126, 126, 120) \
  X(Real, cgMidtoneHue, 0.0, ColorGrading, "cg_midtone_hue", NotAFlag, 127, 127, 121) \
  X(Real, cgMidtoneSat, 0.0, ColorGrading, "cg_midtone_sat", NotAFlag, 128, 128, 122) \
  X(Real, cgMidtoneLum, 0.0, ColorGrading, "cg_midtone_lum", NotAFlag, 129, 129, 123) \
  X(Real, cgHighlightHue, 0.0, ColorGrading, "cg_highlight_hue", NotAFlag, 130, 130, 124) \
  X(Real, cgHighlightSat, 0.0, ColorGrading, "cg_highlight_sat", NotAFlag, 131, 131, 125) \
  X(Real, cgHighlightLum, 0.0, ColorGrading, "cg_highlight_lum", NotAFlag, 132, 132, 126) \
  X(Real, cgGlobalHue, 0.0, ColorGrading, "cg_global_hue", NotAFlag, 133, 133, 127) \
  X(Real, cgGlobalSat, 0.0, ColorGrading, "cg_global_sat", NotAFlag, 134, 134, 128) \
  X(Real, cgGlobalLum, 0.0, ColorGrading, "cg_global_lum", NotAFlag, 135, 135, 129) \
  X(Real, colorGradingBlend, 0.5, ColorGrading, "cg_blending", NotAFlag, 136, 136, 130) \
  X(Real, colorGradingBalance, 0.0, ColorGrading, "cg_balance", NotAFlag, 137, 137, 131) \
  X(Real, ceHueCenter, 0.0, ColorEditor, "ce_hue_center", NotAFlag, 138, 138, 132) \
  X(Real, ceHueRange, 30.0, ColorEditor, "ce_hue_range", NotAFlag, 139, 139, 133) \
  X(Real, ceSmoothness, 0.5, ColorEditor, "ce_smoothness", NotAFlag, 140, 140, 134) \
  X(Real, ceHueShift, 0.0, ColorEditor, "ce_hue_shift", NotAFlag, 141, 141, 135) \
  X(Real, ceSatShift, 0.0, ColorEditor, "ce_sat_shift", NotAFlag, 142, 142, 136) \
  X(Real, ceLumShift, 0.0, ColorEditor, "ce_lum_shift", NotAFlag, 143, 143, 137) \
  X(Real, sharpenAmount, 0.0, Detail, "sharpen_amount", NotAFlag, 144, 144, 138) \
  X(Real, sharpenRadius, 1.0, Detail, "sharpen_radius", NotAFlag, 145, 145, 139) \
  X(Real, sharpenDetail, 0.25, Detail, "sharpen_detail", NotAFlag, 146, 146, 140) \
  X(Real, noiseReduction, 0.0, Detail, "noise_reduction", NotAFlag, 147, 147, 141) \
  X(Real, nrDetail, 0.5, Detail, "nr_detail", NotAFlag, 148, 148, 142) \
  X(Real, nrContrast, 0.0, Detail, "nr_contrast", NotAFlag, 149, 149, 143) \
  X(Real, colorNoiseReduction, 0.0, Detail, "color_noise_reduction", NotAFlag, 150, 150, 144) \
  X(Real, cnrDetail, 0.5, Detail, "cnr_detail", NotAFlag, 151, 151, 145) \
  X(Real, cnrSmoothness, 0.5, Detail, "cnr_smoothness", NotAFlag, 152, 152, 146) \
  X(Real, grainAmount, 0.0, Grain, "grain_amount", NotAFlag, 153, 153, 147) \
  X(Real, lensDistortion, 0.0, Lens, "lens_distortion", NotAFlag, 154, 154, 148) \
  X(Flag, lensConstrainCrop, 1, Lens, "lens_constrain_crop", OnlyZeroIsFalse, 155, 155, 178) \
  X(Real, lensVignette, 0.0, Lens, "lens_vignette", NotAFlag, 156, 156, 149) \
  X(Real, lensVignetteMidpoint, 0.5, Lens, "lens_vignette_midpoint", NotAFlag, 157, 157, 150) \
  X(Real, lensDefringePurple, 0.0, Lens, "lens_defringe_purple", NotAFlag, 158, 158, 151) \
  X(Real, lensDefringeGreen, 0.0, Lens, "lens_defringe_green", NotAFlag, 159, 159, 152) \
  X(Real, calibShadowTint, 0.0, Calibration, "calib_shadow_tint", NotAFlag, 160, 160, 153) \
  X(Real, calibRedHue, 0.0, Calibration, "calib_red_hue", NotAFlag, 161, 161, 154) \
  X(Real, calibRedSat, 0.0, Calibration, "calib_red_sat", NotAFlag, 162, 162, 155) \
  X(Real, calibGreenHue, 0.0, Calibration, "calib_green_hue", NotAFlag, 163, 163, 156) \
  X(Real, calibGreenSat, 0.0, Calibration, "calib_green_sat", NotAFlag, 164, 164, 157) \
  X(Real, calibBlueHue, 0.0, Calibration, "calib_blue_hue", NotAFlag, 165, 165, 158) \
  X(Real, calibBlueSat, 0.0, Calibration, "calib_blue_sat", NotAFlag, 166, 166, 159) \
  X(Real, cropLeft, 0.0, Crop, nullptr, NotAFlag, 0, 0, 160) \
  X(Real, cropTop, 0.0, Crop, nullptr, NotAFlag, 0, 0, 161) \
  X(Real, cropRight, 1.0, Crop, nullptr, NotAFlag, 0, 0, 162) \
  X(Real, cropBottom, 1.0, Crop, nullptr, NotAFlag, 0, 0, 163) \
  X(Real, cropAngle, 0.0, Crop, nullptr, NotAFlag, 0, 0, 164) \
  X(Flag, cropFlipH, 0, Crop, nullptr, NotAFlag, 0, 0, 179) \
  X(Flag, cropFlipV, 0, Crop, nullptr, NotAFlag, 0, 0, 180) \
  X(Integer, cropRotation90, 0, Crop, nullptr, NotAFlag, 0, 0, 186)

// clang-format on
