// What an import works on and what it ends with.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <bridge/records/eye.h>
#include <bridge/records/face.h>

#include <map>

#include "app_export.h"
#include "optimal_group_photo/service/import/ogp_import_plan.h"

// The paths to add: normalised, each once, in file-name order, and how many were left out as already there.
struct APP_EXPORT OgpImageImportBatch {
  QStringList paths;
  int duplicateCount = 0;
  bool isEmpty() const { return paths.isEmpty(); }
};

enum class OgpImageImportOutcomeKind { success, cancelled, failed };

struct APP_EXPORT OgpImageImportOutcome {
  OgpImageImportOutcomeKind kind = OgpImageImportOutcomeKind::cancelled;
  int importedCount = 0;
  int duplicateCount = 0;
  QString message;  // a failure's
  int unreadableCount = 0;  // chosen files the engine could not open, left out of a success

  static OgpImageImportOutcome success(int imported, int duplicates, int unreadable = 0) {
    return {OgpImageImportOutcomeKind::success, imported, duplicates, {}, unreadable};
  }
  static OgpImageImportOutcome cancelled(int duplicates) { return {OgpImageImportOutcomeKind::cancelled, 0, duplicates, {}, 0}; }
  static OgpImageImportOutcome failed(int duplicates, QString message) {
    return {OgpImageImportOutcomeKind::failed, 0, duplicates, std::move(message), 0};
  }
  bool operator==(const OgpImageImportOutcome&) const = default;
};

// The engine's analysis of the plan's photos, by normalised working path.
struct APP_EXPORT OgpImageAnalyzeResult {
  OgpImportPlan plan;
  std::map<QString, bridge::ImageFaceResult> imageResults;
  std::map<QString, bridge::OgpEyeBatchOutput> eyeOutputs;
  QSet<QString> analyzedPaths;
};
