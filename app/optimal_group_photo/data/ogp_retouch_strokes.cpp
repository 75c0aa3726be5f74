/*
 * Turns retouch strokes into JSON and back, and saves and loads them as a file. Decoding is
 * lenient about structure and strict about numbers: a stroke of the wrong shape is skipped, while
 * a coordinate or setting of another type fails the whole decode with a message. Loading turns
 * such a failure into an empty list, whereas saving reports its errors to the caller.
 */
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "utils/app_file_system.h"

namespace {

using OgpJson = nlohmann::ordered_json;

// The number under `key`, or none when missing or null; an error for another type.
std::expected<std::optional<double>, QString> ogpStrokeNumber(const OgpJson& stroke, const char* key) {
  const auto found = stroke.find(key);
  if (found == stroke.end() || found->is_null()) return std::optional<double>();
  if (!found->is_number()) return std::unexpected(QStringLiteral("笔画字段 %1 不是数字").arg(QLatin1String(key)));
  return std::optional<double>(found->get<double>());
}

// An empty optional means that this entry is skipped; an error ends the whole decode. nextSeq
// advances only for a complete stroke without its own number, so of three unnumbered entries with
// a malformed second one, the others get 1 and 2.
std::expected<std::optional<OgpRetouchStroke>, QString> ogpDecodeStroke(const OgpJson& value, std::int64_t& nextSeq) {
  if (!value.is_object()) return std::optional<OgpRetouchStroke>();
  const auto points = value.find("points");
  if (points == value.end() || !points->is_array()) return std::optional<OgpRetouchStroke>();
  OgpRetouchStroke stroke;
  for (const OgpJson& number : *points) {
    if (!number.is_number()) return std::unexpected(QStringLiteral("笔画坐标不是数字"));
    stroke.points.push_back(static_cast<float>(number.get<double>()));
  }
  // Tested after the loop, so a wrong type counts even in a short list: [3] is skipped, but ["a"]
  // is an error.
  if (stroke.points.size() < 2) return std::optional<OgpRetouchStroke>();
  struct Field {
    const char* key;
    double* target;
  };
  // Read as a double because the table below writes through double pointers, then truncated to
  // int. As with the other fields, a missing or null value keeps the default set beforehand.
  double kind = kOgpStrokeKindCloneStamp;
  const Field fields[] = {{"brush_radius", &stroke.brushRadius}, {"source_x", &stroke.sourceX}, {"source_y", &stroke.sourceY},
                          {"opacity", &stroke.opacity},          {"hardness", &stroke.hardness}, {"kind", &kind}};
  for (const Field& field : fields) {
    const auto read = ogpStrokeNumber(value, field.key);
    if (!read) return std::unexpected(read.error());
    if (*read) *field.target = **read;
  }
  stroke.kind = static_cast<int>(std::trunc(kind));
  const auto seq = ogpStrokeNumber(value, "commit_seq");
  if (!seq) return std::unexpected(seq.error());
  stroke.commitSeq = *seq ? static_cast<std::int64_t>(std::trunc(**seq)) : nextSeq++;
  return std::optional<OgpRetouchStroke>(std::move(stroke));
}

}  // namespace

QByteArray ogpEncodeCloneStampStrokes(const std::vector<OgpRetouchStroke>& strokes) {
  OgpJson list = OgpJson::array();
  for (const OgpRetouchStroke& stroke : strokes) {
    OgpJson points = OgpJson::array();
    // Widening to double loses nothing, and ogpDecodeStroke narrows again, so a finite coordinate
    // comes back as the same float.
    for (const float value : stroke.points) points.push_back(double{value});
    OgpJson object;
    object["points"] = std::move(points);
    object["brush_radius"] = stroke.brushRadius;
    object["source_x"] = stroke.sourceX;
    object["source_y"] = stroke.sourceY;
    object["opacity"] = stroke.opacity;
    object["hardness"] = stroke.hardness;
    object["kind"] = stroke.kind;
    object["commit_seq"] = stroke.commitSeq;
    list.push_back(std::move(object));
  }
  OgpJson root;
  root["strokes"] = std::move(list);
  return QByteArray::fromStdString(root.dump());
}

std::expected<std::vector<OgpRetouchStroke>, QString> ogpDecodeCloneStampStrokes(const QByteArray& json) {
  // The last argument turns parse exceptions off: bad input, an empty file included, yields a
  // discarded value that the next line tests.
  const OgpJson root = OgpJson::parse(json.toStdString(), nullptr, false);
  if (root.is_discarded()) return std::unexpected(QStringLiteral("笔画文件不是有效的 JSON"));
  std::vector<OgpRetouchStroke> strokes;
  if (!root.is_object()) return strokes;
  const auto list = root.find("strokes");
  if (list == root.end() || !list->is_array()) return strokes;
  std::int64_t nextSeq = 1;
  for (const OgpJson& value : *list) {
    auto stroke = ogpDecodeStroke(value, nextSeq);
    if (!stroke) return std::unexpected(stroke.error());
    if (*stroke) strokes.push_back(std::move(**stroke));
  }
  return strokes;
}

std::expected<void, QString> ogpSaveCloneStampStrokes(const QString& path, const std::vector<OgpRetouchStroke>& strokes) {
  AppFileSystem& fileSystem = AppFileSystem::current();
  if (auto made = fileSystem.createDirectories(QFileInfo(path).absolutePath()); !made) return std::unexpected(made.error().message());
  if (strokes.empty()) {
    // Without strokes there should be no file, so one that is already absent counts as success.
    if (!fileSystem.exists(path)) return {};
    auto removed = fileSystem.removeFile(path);
    if (!removed) return std::unexpected(removed.error().message());
    return {};
  }
  // Written beside and renamed over the file: a write cut short leaves the previous strokes.
  auto written = fileSystem.replaceFile(path, ogpEncodeCloneStampStrokes(strokes));
  if (!written) return std::unexpected(written.error().message());
  return {};
}

std::vector<OgpRetouchStroke> ogpLoadCloneStampStrokes(const QString& path) {
  QFile file(path);
  // A file that is missing, cannot be opened or does not decode looks the same to the caller as
  // one without strokes.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return ogpDecodeCloneStampStrokes(file.readAll()).value_or(std::vector<OgpRetouchStroke>{});
}

// Starts at 0, so an empty list gives 0 and the result is never negative; numbers 3, 9, 4 give 9.
std::int64_t ogpMaxStrokeCommitSeq(const std::vector<OgpRetouchStroke>& strokes) {
  std::int64_t largest = 0;
  for (const OgpRetouchStroke& stroke : strokes) largest = std::max(largest, stroke.commitSeq);
  return largest;
}
