// The bodies of the face avatar, EXIF, hard-link and resize bridge functions, gathered for the dispatch
// table:
//   copyExifToJpegFromSource     → copy_exif_into_jpeg
//   createHardLinkOrCopy         → create_hard_link_or_copy
//   extractFaceAvatar            → extract_face_avatar
//   extractFaceAvatarsBatch      → extract_face_avatars_batch
//   getLastFaceAvatarBatchResult → get_last_face_avatar_batch_result
//   resizeImage                  → resize_image_to_jpeg
#pragma once

#include "common/image_utils/exif_file_copy.h"
#include "common/image_utils/face_avatar_batch.h"
#include "common/image_utils/face_avatar_single.h"
#include "common/image_utils/hard_link_or_copy.h"
#include "common/image_utils/resize_to_jpeg.h"
#include "face_cluster/face_avatar_batch_slot.h"
