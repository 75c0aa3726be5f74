/*
 * Turns a PSD template's description into JSON text and back, converts it into a template record
 * and derives the names of its companion files. Reading goes through small helpers that throw
 * PsdMetaTypeError on a wrong type, and fromJson catches it, so callers get an error value. The
 * key names must stay the same in toJson and in the readers.
 */
#include "jigsaw/data/psd_template_meta.h"

#include <nlohmann/json.hpp>

using PsdJson = nlohmann::ordered_json;

namespace {

// Thrown inside the reading only; fromJson turns it into its error value.
struct PsdMetaTypeError {
  QString key;
};

// Missing and null look alike to the readers, which then return their default. The pointer leads
// into the object and lasts only as long as it.
const PsdJson* member(const PsdJson& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

// A value that is not a string is taken as its JSON text, so 12 reads as "12" and no type error
// arises here.
QString textOf(const PsdJson& object, const char* key) {
  const PsdJson* value = member(object, key);
  if (!value) return {};
  return QString::fromStdString(value->is_string() ? value->get<std::string>() : value->dump());
}

double numberOf(const PsdJson& object, const char* key) {
  const PsdJson* value = member(object, key);
  if (!value) return 0;
  if (!value->is_number()) throw PsdMetaTypeError{QString::fromUtf8(key)};
  return value->get<double>();
}

int integerOf(const PsdJson& object, const char* key) {
  const PsdJson* value = member(object, key);
  if (!value) return 0;
  if (!value->is_number()) throw PsdMetaTypeError{QString::fromUtf8(key)};
  if (value->is_number_float()) return int(value->get<double>());  // truncates: 1200.7 reads as 1200
  return value->get<int>();
}

// Brace initialisation runs left to right, so the first bad field in this order is the one named
// in the error.
PsdTemplateSlotMeta slotFromJson(const PsdJson& object) {
  if (!object.is_object()) throw PsdMetaTypeError{QStringLiteral("slots")};
  return PsdTemplateSlotMeta{integerOf(object, "index"), textOf(object, "name"),   numberOf(object, "left"),
                             numberOf(object, "top"),    numberOf(object, "width"), numberOf(object, "height"),
                             textOf(object, "maskPath"), textOf(object, "coverPath")};
}

// Drops the four characters of the ending, whatever their case; another ending stays in the name.
QString withoutFinalPsd(const QString& psdPath) {
  return psdPath.endsWith(QStringLiteral(".psd"), Qt::CaseInsensitive) ? psdPath.chopped(4) : psdPath;
}

}  // namespace

std::string PsdTemplateMeta::toJson() const {
  PsdJson slotArray = PsdJson::array();
  for (const PsdTemplateSlotMeta& slot : slots) {
    PsdJson entry;
    entry["index"] = slot.index;
    entry["name"] = slot.name.toStdString();
    entry["left"] = slot.left;
    entry["top"] = slot.top;
    entry["width"] = slot.width;
    entry["height"] = slot.height;
    entry["maskPath"] = slot.maskPath.toStdString();
    entry["coverPath"] = slot.coverPath.toStdString();
    slotArray.push_back(std::move(entry));
  }
  // ordered_json writes keys in the order they are first assigned, so moving these lines changes
  // the stored text.
  PsdJson object;
  object["id"] = id.toStdString();
  object["name"] = name.toStdString();
  object["psdPath"] = psdPath.toStdString();
  object["previewPath"] = previewPath.toStdString();
  object["canvasWidth"] = canvasWidth;
  object["canvasHeight"] = canvasHeight;
  object["photoCount"] = photoCount;
  object["slots"] = std::move(slotArray);
  return object.dump();
}

std::expected<PsdTemplateMeta, QString> PsdTemplateMeta::fromJson(const std::string& text) {
  // With exceptions off, bad syntax comes back as a discarded value, caught by the next check.
  const PsdJson object = PsdJson::parse(text, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::unexpected(QStringLiteral("不是 JSON 对象"));
  try {
    PsdTemplateMeta meta{textOf(object, "id"),
                         textOf(object, "name"),
                         textOf(object, "psdPath"),
                         textOf(object, "previewPath"),
                         integerOf(object, "canvasWidth"),
                         integerOf(object, "canvasHeight"),
                         integerOf(object, "photoCount"),
                         {}};
    if (const PsdJson* slotArray = member(object, "slots")) {
      if (!slotArray->is_array()) throw PsdMetaTypeError{QStringLiteral("slots")};
      for (const PsdJson& slot : *slotArray) meta.slots.append(slotFromJson(slot));
    }
    return meta;
  } catch (const PsdMetaTypeError& error) {
    return std::unexpected(QStringLiteral("字段 %1 的类型不对").arg(error.key));
  }
}

JigsawTemplate jigsawTemplateFromPsdMeta(const PsdTemplateMeta& meta) {
  // The slot's index and name are not carried over; its place in the list is kept. photoCount
  // comes from the meta, not from a count of the slots.
  PsdLayout layout{meta.psdPath, meta.previewPath, meta.canvasWidth, meta.canvasHeight, {}};
  for (const PsdTemplateSlotMeta& slot : meta.slots)
    layout.slots.append(
        PsdPhotoSlot{QRectF(slot.left, slot.top, slot.width, slot.height), slot.maskPath, slot.coverPath});
  return JigsawTemplate{QStringLiteral("psd_") + meta.id, meta.name, meta.photoCount, TemplateType::psd,
                        std::move(layout)};
}

// The meta name keeps the whole PSD name, ending included, while the other three drop it.
QString psdMetaFilePath(const QString& psdPath) { return psdPath + QStringLiteral(".meta.json"); }

QString psdPreviewFilePath(const QString& psdPath) { return withoutFinalPsd(psdPath) + QStringLiteral(".preview.png"); }

QString psdMaskFilePath(const QString& psdPath, int slotIndex) {
  return withoutFinalPsd(psdPath) + QStringLiteral(".slot_%1.mask.png").arg(slotIndex);
}

QString psdCoverFilePath(const QString& psdPath, int slotIndex) {
  return withoutFinalPsd(psdPath) + QStringLiteral(".slot_%1.cover.png").arg(slotIndex);
}
