// The bodies of the camera RAW bridge functions, gathered for the dispatch table:
//   decodeCameraRawPreviewJpeg   → raw_preview_for_color_space
//   extractCameraRawEmbeddedJpeg → extract_camera_raw_embedded_jpeg
//   ogpConvertRawToJpeg          → develop_raw_to_jpeg
#pragma once

#include "image/raw/raw_develop.h"
#include "image/raw/raw_preview.h"
#include "image/raw/raw_working_preview.h"
