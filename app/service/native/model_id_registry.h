// What the app knows of the engine's models: the basic models loaded at start-up, the deferred models
// loaded on demand in feature packs, and the model file of each id. The engine reports its own id lists;
// the checks below refuse to go on when the two disagree, since a model the app cannot place would never
// load or never be freed.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "app_export.h"

namespace model_ids {
inline constexpr char kOcr[] = "ocr";
}  // namespace model_ids

class APP_EXPORT ModelIdRegistry {
 public:
  ModelIdRegistry() = delete;

  static const QStringList& basicModelIds();
  static const QStringList& deferredModelIds();
  static const QStringList& packNames();
  // The members of a pack in load order; none for a name that is no pack.
  static std::optional<QStringList> packMembers(const QString& packName);
  // The relative model path an id loads from (for live_portrait the first of its folder's files); none for
  // "ocr", which loads five files, and for an unknown id.
  static std::optional<QString> relativeModelPath(const QString& modelId);

  // Throw ModelStateError: "未知 AI 组件: <id>" for the first engine id the app does not know, then a count
  // mismatch. The deferred check also refuses a pack member that is no deferred id.
  static void assertBasicModelIdsKnown(const QStringList& engineIds);
  static void assertDeferredModelIdsKnown(const QStringList& engineIds);
};
