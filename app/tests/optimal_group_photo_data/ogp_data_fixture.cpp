/*
 * Inserts rows with plain SQL and returns each new row's id, so that tests can chain the calls: a
 * project id goes into an image or cluster, an image id into a face, baked image or edit. Each
 * insert and its id lookup share one lambda given to write(), so both use the same connection. The
 * lambdas capture by copy and hold no reference to the caller's arguments. Columns that have no
 * parameter get fixed values, and absent optionals become SQL NULL.
 */
#include "ogp_data_fixture.h"

#include <QFileInfo>

#include "data/face/face_feature.h"

namespace ogp_test {

QString OgpDataFixture::projectsRoot() const {
  // path() drops the last component, so this folder lies beside the base fixture's projects root,
  // not inside it.
  return QFileInfo(fc_test::FcDataFixture::projectsRoot()).path() + QStringLiteral("/ogp_projects");
}

std::optional<double> OgpDataFixture::queryReal(const QString& sql) {
  return await(database().run([sql](SqliteConnection& db) -> std::optional<double> {
    SqliteStatement statement = db.prepare(sql.toStdString());
    // No row and a NULL first column both come back as nullopt, so a caller can't tell them apart.
    if (!statement.step() || statement.isNull(0)) return std::nullopt;
    return statement.real(0);
  }));
}

std::int64_t OgpDataFixture::addProject(const QString& name, const QString& path, std::int64_t createdAt) {
  return write([=](SqliteConnection& db) {
    // createdAt is bound twice: a new project starts with updated_at equal to created_at.
    db.prepare("INSERT INTO ogp_projects (name, path, created_at, updated_at) VALUES (?, ?, ?, ?)")
        .bind(1, name)
        .bind(2, path)
        .bind(3, createdAt)
        .bind(4, createdAt)
        .run();
    return db.lastInsertRowId();
  });
}

std::int64_t OgpDataFixture::addImage(std::int64_t projectId, const QString& path, std::int64_t createdAt, bool isDeleted) {
  return write([=](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_images (project_id, path, created_at, is_deleted) VALUES (?, ?, ?, ?)")
        .bind(1, projectId)
        .bind(2, path)
        .bind(3, createdAt)
        .bind(4, isDeleted ? 1 : 0)
        .run();
    return db.lastInsertRowId();
  });
}

std::int64_t OgpDataFixture::addCluster(std::int64_t projectId, bool isolated, std::optional<QString> name) {
  return write([=](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "INSERT INTO ogp_clusters (project_id, name, is_isolated, created_at, updated_at) VALUES (?, ?, ?, 1, 1)");
    statement.bind(1, projectId);
    // A missing name is stored as NULL, which SQL keeps distinct from an empty string.
    if (name) {
      statement.bind(2, *name);
    } else {
      statement.bind(2, nullptr);
    }
    statement.bind(3, isolated ? 1 : 0).run();
    return db.lastInsertRowId();
  });
}

std::int64_t OgpDataFixture::addFace(std::int64_t imageId, std::optional<std::int64_t> clusterId,
                                     const std::vector<float>& feature) {
  // An empty vector means "use the default", so this method can't store an empty embedding.
  const std::vector<float> stored = feature.empty() ? std::vector<float>{0.5F, -1.0F} : feature;
  return write([=](SqliteConnection& db) {
    SqliteStatement statement =
        db.prepare("INSERT INTO ogp_faces (image_id, cluster_id, x, y, width, height, feature) VALUES (?, ?, 10, 20, 30, 40, ?)");
    statement.bind(1, imageId);
    if (clusterId) {
      statement.bind(2, *clusterId);
    } else {
      statement.bind(2, nullptr);
    }
    statement.bindBlob(3, encodeFaceFeature(stored)).run();
    return db.lastInsertRowId();
  });
}

std::int64_t OgpDataFixture::addBakedImage(std::int64_t imageId) {
  return write([=](SqliteConnection& db) {
    db.prepare("INSERT INTO ogp_baked_images (image_id, path, baked_at) VALUES (?, '/baked.jpg', 1)").bind(1, imageId).run();
    return db.lastInsertRowId();
  });
}

std::int64_t OgpDataFixture::addBakedFace(std::int64_t bakedImageId, std::int64_t imageId,
                                          std::optional<std::int64_t> originalFaceId) {
  return write([=](SqliteConnection& db) {
    SqliteStatement statement = db.prepare(
        "INSERT INTO ogp_baked_faces (baked_image_id, image_id, original_face_id, x, y, width, height, feature) "
        "VALUES (?, ?, ?, 1, 2, 3, 4, x'00000000')");
    statement.bind(1, bakedImageId).bind(2, imageId);
    if (originalFaceId) {
      statement.bind(3, *originalFaceId);
    } else {
      statement.bind(3, nullptr);
    }
    statement.run();
    return db.lastInsertRowId();
  });
}

std::int64_t OgpDataFixture::addAiEdit(std::int64_t imageId, std::int64_t blendSeq, const QString& patchRelPath) {
  return write([=](SqliteConnection& db) {
    // The project id is read from the image's own row, so the edit can't disagree with its image.
    // The image must exist: otherwise the SELECT yields no row, nothing is inserted and the id
    // returned below isn't that of a new edit.
    db.prepare(
          "INSERT INTO ogp_ai_inpaint_edits (project_id, image_id, blend_seq, selection_left, selection_top, "
          "selection_width, selection_height, crop_left, crop_top, crop_width, crop_height, prompt, patch_relpath, "
          "updated_at) SELECT project_id, id, ?, 1, 2, 3, 4, 0, 0, 10, 10, 'p', ?, 1 FROM ogp_images WHERE id = ?")
        .bind(1, blendSeq)
        .bind(2, patchRelPath)
        .bind(3, imageId)
        .run();
    return db.lastInsertRowId();
  });
}

}  // namespace ogp_test
