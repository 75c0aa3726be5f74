#include "pick_photo/service/pp_pick_snapshot.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "pick_photo/data/pp_column_codecs.h"
#include "pick_photo/service/pp_photo_json_text.h"
#include "pick_photo/service/pp_wm_revision.h"
#include "utils/file_util.h"

namespace {

using Ordered = nlohmann::ordered_json;

Ordered textOrNull(const std::optional<QString>& text) { return text ? Ordered(text->toStdString()) : Ordered(nullptr); }

Ordered packageJson(const PpProjectUpsellPackage& package) {
  Ordered services = Ordered::array();
  for (const QString& line : package.services) services.push_back(line.toStdString());
  return Ordered{{"id", package.id},
                 {"name", package.name.toStdString()},
                 {"photoCount", package.photoCount},
                 {"services", std::move(services)},
                 {"priceCents", package.priceCents},
                 {"strikePriceCents", package.strikePriceCents ? Ordered(*package.strikePriceCents) : Ordered(nullptr)},
                 {"isRecommended", package.isRecommended},
                 {"isRequired", package.isRequired}};
}

Ordered settingsJson(const std::optional<PpProjectSettings>& settings, const std::vector<PpProjectUpsellPackage>& packages) {
  Ordered list = Ordered::array();
  for (const auto& package : packages) list.push_back(packageJson(package));
  Ordered object{{"upsellPackages", std::move(list)}};
  if (!settings) return object;
  const PpProjectSettings& s = *settings;
  Ordered selected = Ordered::array();
  for (const std::int64_t id : pp_codecs::decodePackageIds(s.selectedUpsellPackageIds)) selected.push_back(id);
  object["pickMode"] = s.pickMode;
  object["statusRemark"] = s.statusRemark;
  object["statusTags"] = s.statusTags;
  object["tags"] = textOrNull(s.tags);
  object["randomOrder"] = s.randomOrder;
  object["isPassMode"] = s.isPassMode;
  object["recommendPinFirst"] = s.recommendPinFirst;
  object["baseSelectableCount"] = s.baseSelectableCount ? Ordered(*s.baseSelectableCount) : Ordered(nullptr);
  object["upsellEnabled"] = s.upsellEnabled;
  object["upsellPerPhotoExtraCents"] = s.upsellPerPhotoExtra;
  object["upsellPackagesAllowMulti"] = s.upsellPackagesAllowMulti;
  object["wmEnabled"] = s.wmEnabled;
  object["wmType"] = s.wmType;
  object["wmLayout"] = s.wmLayout;
  object["wmGridIndex"] = s.wmGridIndex;
  object["wmOpacity"] = s.wmOpacity;
  object["wmText"] = textOrNull(s.wmText);
  object["wmTextColor"] = s.wmTextColor;
  object["wmImageFile"] = textOrNull(s.wmImageFile);
  object["wmRevision"] = ppWmRevision(s);
  object["selectedUpsellPackageIds"] = std::move(selected);
  return object;
}

std::string dumped(const Ordered& message) { return message.dump(-1, ' ', false, Ordered::error_handler_t::replace); }

QByteArray encoded(const Ordered& message) { return QByteArray::fromStdString(dumped(message)); }

// The message's head object (never empty) with a last member "photos": the head as the library writes it,
// then each photo's object written onto the text in place.
QByteArray withPhotos(const Ordered& head, const std::vector<PpImage>& photos) {
  const std::string headText = dumped(head);
  constexpr std::size_t kBytesPerPhoto = 160;
  QByteArray text;
  text.reserve(static_cast<qsizetype>(headText.size() + 16 + photos.size() * kBytesPerPhoto));
  text.append(headText.data(), static_cast<qsizetype>(headText.size()) - 1);  // all but its closing brace
  text.append(",\"photos\":[");
  for (std::size_t i = 0; i < photos.size(); ++i) {
    if (i > 0) text.append(',');
    ppAppendPhotoJson(text, photos[i]);
  }
  text.append("]}");
  return text;
}

}  // namespace

std::vector<PpImage> ppSortRemotePickPhotos(std::vector<PpImage> photos, const std::optional<PpProjectSettings>& settings) {
  if (photos.empty() || (settings && settings->randomOrder > 0)) return photos;
  const bool pinRecommended = settings && settings->recommendPinFirst > 0;
  // Each name lowered once: lowering at every comparison made the sort of a large project most of its cost.
  struct Key {
    bool pinned;
    QString lowered;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(photos.size());
  for (std::size_t i = 0; i < photos.size(); ++i)
    keys.push_back({pinRecommended && photos[i].recommended > 0, photos[i].name.toLower(), i});
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.pinned != b.pinned) return a.pinned;
    return FileUtil::compareLoweredFileNames(a.lowered, b.lowered) < 0;
  });
  std::vector<PpImage> sorted;
  sorted.reserve(photos.size());
  for (const Key& key : keys) sorted.push_back(std::move(photos[key.index]));
  return sorted;
}

QByteArray ppPickSnapshotJson(const PpPickSnapshotData& data) {
  return withPhotos(Ordered{{"type", "snapshot"},
                            {"projectId", data.projectId},
                            {"projectName", data.project ? data.project->name.toStdString() : std::string()},
                            {"pickPhase", data.project ? data.project->pickPhase : pp_pick_phase::kNotStarted},
                            {"settings", settingsJson(data.settings, data.packages)}},
                    ppSortRemotePickPhotos(data.photos, data.settings));
}

QByteArray ppPickPatchJson(std::int64_t projectId, const PpImage& photo) {
  return withPhotos(Ordered{{"type", "patch"}, {"projectId", projectId}}, {photo});
}

QByteArray ppPickErrorJson(const QString& message) {
  return encoded(Ordered{{"type", "error"}, {"message", message.toStdString()}});
}
