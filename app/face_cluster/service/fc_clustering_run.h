// What differs between a plain clustering run of a project and a run against its target persons: how the
// engine job starts, which target persons the stored persons may point to, and the texts the user sees.
#pragma once

#include <QString>
#include <QStringList>
#include <bridge/records/cluster.h>

#include <functional>
#include <vector>

#include "app_export.h"
#include "bridge_client/engine_stream.h"
#include "face_cluster/data/fc_target_person_models.h"
#include "service/native/face_cluster_service.h"

struct FcClusteringRun {
  // Starts the engine job over the photo paths.
  std::function<EngineStream<bridge::ClusterProgress>(const FaceClusterService&, const QStringList&)> start;
  // Position i of a cluster's target index names entry i.
  std::vector<TargetPersonModel> targetPersons;
  QString noFaceMessage;
  QString successPrefix;
  QString errorLogPrefix;
};

// The reference embeddings sent to the engine and the persons they belong to, index for index.
struct FcTargetEmbeddings {
  std::vector<std::vector<double>> embeddings;
  std::vector<TargetPersonModel> persons;
};

// Keeps the persons whose reference face has a usable feature (present, not empty, whole 32-bit values);
// a feature of a broken length is logged and skipped.
APP_EXPORT FcTargetEmbeddings selectTargetEmbeddings(const std::vector<TargetPersonModel>& persons);
