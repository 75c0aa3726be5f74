/*
 * Turns a photo's edit record into compact JSON text and back, and rescales it between displays.
 * Reading goes from text to a parsed value, then down through the record, stroke and point
 * readers; a wrong type throws on the way and fromJsonText hands it back as an error value. Each
 * struct starts from its defaults and takes over what the file holds. Key names in the writers and
 * readers must match, or a saved value quietly reads back as its default.
 */
#include "inpaint/data/ip_edit_data.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

// Written as "v"; editDataFromJson does not look at it, so raising the number alone changes
// nothing about how files are read.
constexpr int kFormatVersion = 1;

// A value of the wrong type in the file.
class BadEditFile : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Treats an absent key and an explicit null alike. The pointer refers into `object`, so it holds
// as long as that value lives unchanged.
const Json* present(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

double number(const Json& value, const char* what) {
  if (!value.is_number()) throw BadEditFile(std::string(what) + " is not a number");
  return value.get<double>();
}

QPointF pointFromJson(const Json& value) {
  // Entries after the second are ignored: [3, 4, 9] reads as the point (3, 4).
  if (!value.is_array() || value.size() < 2) throw BadEditFile("a point is not an array of two numbers");
  return {number(value[0], "a point coordinate"), number(value[1], "a point coordinate")};
}

IpStrokeData strokeFromJson(const Json& value) {
  if (!value.is_object()) throw BadEditFile("a stroke is not an object");
  IpStrokeData stroke;
  if (const Json* points = present(value, "points")) {
    if (!points->is_array()) throw BadEditFile("\"points\" is not an array");
    for (const Json& point : *points) stroke.points.push_back(pointFromJson(point));
  }
  if (const Json* radius = present(value, "brushRadius")) stroke.brushRadius = number(*radius, "\"brushRadius\"");
  if (const Json* erase = present(value, "isErase")) {
    if (!erase->is_boolean()) throw BadEditFile("\"isErase\" is not a boolean");
    stroke.isErase = erase->get<bool>();
  }
  return stroke;
}

Json strokeToJson(const IpStrokeData& stroke) {
  Json points = Json::array();
  for (const QPointF& point : stroke.points) points.push_back(Json::array({point.x(), point.y()}));
  return Json{{"points", std::move(points)}, {"brushRadius", stroke.brushRadius}, {"isErase", stroke.isErase}};
}

IpImageEditData editDataFromJson(const Json& value) {
  if (!value.is_object()) throw BadEditFile("the file is not a JSON object");
  IpImageEditData data;
  if (const Json* strokes = present(value, "strokes")) {
    if (!strokes->is_array()) throw BadEditFile("\"strokes\" is not an array");
    for (const Json& stroke : *strokes) data.strokes.push_back(strokeFromJson(stroke));
  }
  if (const Json* confirmed = present(value, "confirmedStrokeCount")) {
    if (!confirmed->is_number_integer()) throw BadEditFile("\"confirmedStrokeCount\" is not an integer");
    data.confirmedStrokeCount = confirmed->get<int>();
  }
  if (const Json* hasEdits = present(value, "hasEdits")) {
    if (!hasEdits->is_boolean()) throw BadEditFile("\"hasEdits\" is not a boolean");
    data.hasEdits = hasEdits->get<bool>();
  }
  if (const Json* ratio = present(value, "pixelRatio")) {
    const double stored = number(*ratio, "\"pixelRatio\"");
    // The ratio later becomes a scale factor: zero would collapse the strokes onto the origin, a
    // negative one would mirror them.
    if (!std::isfinite(stored) || stored <= 0) throw BadEditFile("\"pixelRatio\" is not a positive number");
    data.pixelRatio = stored;
  }
  return data;
}

}  // namespace

QByteArray IpImageEditData::toJsonText() const {
  Json list = Json::array();
  for (const IpStrokeData& stroke : strokes) list.push_back(strokeToJson(stroke));
  Json object{{"v", kFormatVersion},
              {"strokes", std::move(list)},
              {"confirmedStrokeCount", confirmedStrokeCount},
              {"hasEdits", hasEdits}};
  // An unknown ratio leaves the key out, so the record reads back as one that inUnitsOfRatio must
  // not scale.
  if (pixelRatio) object["pixelRatio"] = *pixelRatio;
  return QByteArray::fromStdString(object.dump());
}

std::expected<IpImageEditData, QString> IpImageEditData::fromJsonText(const QByteArray& text) {
  // The last argument turns parser exceptions off: broken or empty text yields a discarded value,
  // which the next check catches.
  const Json parsed = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
  if (parsed.is_discarded()) return std::unexpected(QStringLiteral("not JSON"));
  try {
    return editDataFromJson(parsed);
  } catch (const BadEditFile& error) {
    return std::unexpected(QString::fromStdString(error.what()));
  } catch (const Json::exception& error) {  // an integer out of range
    return std::unexpected(QString::fromStdString(error.what()));
  }
}

IpImageEditData IpImageEditData::inUnitsOfRatio(double currentRatio) const {
  IpImageEditData scaled = *this;
  scaled.pixelRatio = currentRatio;
  // Tests the member, since `scaled` already carries the new ratio.
  if (!pixelRatio || *pixelRatio == currentRatio) return scaled;
  // Units times ratio must give the same pixel: stored 2 and current 1 make the factor 2, so x =
  // 100 becomes 200, pixel 200 both times.
  const double factor = *pixelRatio / currentRatio;
  for (IpStrokeData& stroke : scaled.strokes) {
    for (QPointF& point : stroke.points) point *= factor;
    stroke.brushRadius *= factor;
  }
  return scaled;
}
