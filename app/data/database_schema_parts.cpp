#include "data/database_schema_parts.h"

#include <array>

#include "data/database_schema_face_cluster.h"
#include "data/database_schema_group_photo_roster.h"
#include "data/database_schema_inpaint.h"
#include "data/database_schema_optimal_group_photo.h"
#include "data/database_schema_pick_photo.h"
#include "data/database_schema_portrait_matting.h"
#include "data/database_schema_portrait_retouch.h"
#include "data/database_schema_shared.h"
#include "data/database_schema_smart_pick.h"

namespace DatabaseSchema {

std::span<const SchemaPart> schemaParts() {
  static constexpr std::array kParts{
      createFaceClusterTables,
      createOptimalGroupPhotoTables,
      createGroupPhotoRosterTables,
      createSkinRetouchTables,
      createPickPhotoTables,
      createTrackingTable,
      createSmartPickTables,
      createInpaintTables,
      createPortraitMattingTables,
  };
  return kParts;
}

}  // namespace DatabaseSchema
