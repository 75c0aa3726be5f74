// The bodies of the face avatar, EXIF, hard-link and resize bridge functions, gathered for the dispatch
// table:
//   copyExifToJpegFromSource     → copy_exif_into_jpeg
//   createHardLinkOrCopy         → create_hard_link_or_copy
//   extractFaceAvatar            → extract_face_avatar
//   extractFaceAvatarsBatch      → extract_face_avatars_batch
//   getLastFaceAvatarBatchResult → get_last_face_avatar_batch_result
//   inpaintSavePreviewRgba       → inpaint_save_preview_rgba
//   resizeImage                  → resize_image_to_jpeg
#pragma once

#include "face_cluster/face_avatar_batch.h"
#include "face_cluster/face_avatar_batch_slot.h"
#include "face_cluster/face_avatar_single.h"
#include "image/exif/exif_file_copy.h"
#include "image/hard_link_or_copy.h"
#include "image/resize_to_jpeg.h"
#include "image/save_rgba_file.h"
