/*
 * Turns a stored row into an AI repaint edit, and packs the edit's reference paths into one text
 * column and back. Reading is strict about ids, sequence, geometry and time, but lenient about the
 * rest, which falls back to defaults. The codec writes the shortest form that fits and reads both
 * forms, so its two halves must change together.
 */
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"

#include <nlohmann/json.hpp>

#include "data/record_row.h"
#include "optimal_group_photo/data/ogp_project_files.h"

namespace {

// Makes a path of any JSON element: null gives an empty text, which decode drops, and a value that
// is no string is kept as its JSON text, so 12 becomes "12".
QString ogpReferenceText(const nlohmann::json& element) {
  if (element.is_null()) return {};
  if (element.is_string()) return QString::fromStdString(element.get<std::string>()).trimmed();
  return QString::fromStdString(element.dump()).trimmed();
}

}  // namespace

OgpAiInpaintEdit OgpAiInpaintEdit::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("OgpAiInpaintEdit"));
  const auto real = [&reader](const char* key) { return reader.requiredReal(QLatin1String(key)); };
  OgpAiInpaintEdit edit;
  edit.id = reader.requiredInt(QStringLiteral("id"));
  edit.projectId = reader.requiredInt(QStringLiteral("project_id"));
  edit.imageId = reader.requiredInt(QStringLiteral("image_id"));
  edit.blendSeq = reader.requiredInt(QStringLiteral("blend_seq"));
  edit.selectionLeft = real("selection_left");
  edit.selectionTop = real("selection_top");
  edit.selectionWidth = real("selection_width");
  edit.selectionHeight = real("selection_height");
  edit.cropLeft = real("crop_left");
  edit.cropTop = real("crop_top");
  edit.cropWidth = real("crop_width");
  edit.cropHeight = real("crop_height");
  // A row without a scale reads as 1.0, not 0.
  edit.uploadScale = reader.optionalReal(QStringLiteral("upload_scale")).value_or(1.0);
  edit.uploadPatchWidth = reader.intOrZero(QStringLiteral("upload_patch_width"));
  edit.uploadPatchHeight = reader.intOrZero(QStringLiteral("upload_patch_height"));
  edit.apiOutputWidth = reader.intOrZero(QStringLiteral("api_output_width"));
  edit.apiOutputHeight = reader.intOrZero(QStringLiteral("api_output_height"));
  edit.prompt = reader.optionalText(QStringLiteral("prompt")).value_or(QString());
  edit.referencePaths = OgpAiInpaintReferenceCodec::decode(reader.optionalText(QStringLiteral("reference_path")));
  const QString stored = reader.optionalText(QStringLiteral("patch_relpath")).value_or(QString());
  // A rejected path becomes empty instead of failing the row, so the edit still loads without its
  // patch.
  edit.patchRelPath = ogpSafeRelativePath(stored).value_or(QString());
  edit.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  return edit;
}

std::optional<QString> OgpAiInpaintReferenceCodec::encode(const QStringList& paths) {
  QStringList kept;
  for (const QString& path : paths) {
    // {" a.png ", ""} is stored as the plain text a.png, while {"a.png", "b.png"} becomes
    // ["a.png","b.png"].
    if (!path.trimmed().isEmpty()) kept << path.trimmed();
  }
  if (kept.isEmpty()) return std::nullopt;
  if (kept.size() == 1) return kept.front();
  nlohmann::json array = nlohmann::json::array();
  for (const QString& path : kept) array.push_back(path.toStdString());
  return QString::fromStdString(array.dump());
}

QStringList OgpAiInpaintReferenceCodec::decode(const std::optional<QString>& stored) {
  if (!stored || stored->isEmpty()) return {};
  const QString text = stored->trimmed();
  if (text.isEmpty()) return {};
  if (!text.startsWith(u'[')) return {text};
  // With exceptions off, a failed parse gives a discarded value that is not an array. A file name
  // such as "[old] pose.png" therefore comes back whole as one path.
  const nlohmann::json value = nlohmann::json::parse(text.toStdString(), nullptr, false);
  if (!value.is_array()) return {text};
  QStringList paths;
  for (const nlohmann::json& element : value) {
    const QString path = ogpReferenceText(element);
    if (!path.isEmpty()) paths << path;
  }
  return paths;
}
