/*
 * Takes the highest number found by each of three queries on one photo and returns the highest of
 * them plus one; it reserves nothing, so two calls without an insert between them return the same
 * number.
 */
#include "optimal_group_photo/data/ogp_blend_seq.h"

#include <algorithm>

#include "optimal_group_photo/data/ogp_sql.h"

std::int64_t ogpAllocateBlendSeqForImage(SqliteConnection& db, std::int64_t imageId) {
  const auto largest = [&db, imageId](const char* sql) { return ogp_sql::firstInt(db, sql, imageId).value_or(0); };
  const std::int64_t byFace = largest(
      "SELECT MAX(r.blend_seq) FROM ogp_face_replacements r JOIN ogp_faces f ON r.target_face_id = f.id "
      "WHERE f.image_id = ?");
  const std::int64_t byBakedFace = largest(
      "SELECT MAX(r.blend_seq) FROM ogp_face_replacements r JOIN ogp_baked_faces bf ON r.target_baked_face_id = bf.id "
      "WHERE bf.image_id = ?");
  const std::int64_t byRepaint = largest("SELECT MAX(blend_seq) FROM ogp_ai_inpaint_edits WHERE image_id = ?");
  // With 4, 7 and no repaint this is max(4, 7, 0) + 1 = 8.
  return std::max({byFace, byBakedFace, byRepaint}) + 1;
}
