// Which model files need no download because the encrypted bundle holds them.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"
#include "service/ai_model/model_bundle_client.h"

// What is left of the map after removing every file the bundle holds, in input order. An empty map comes
// back without touching the bundle; a URL without "/model/" stays without asking. Failures of the bundle
// calls propagate.
APP_EXPORT QCoro::Task<MissingModelFiles> subtractEmbeddedSatisfied(MissingModelFiles missing,
                                                                   ModelBundleClient& bundle = engineModelBundleClient());

// The files of a model folder that must still be downloaded: those missing on disk (checkModelFiles) less
// those the bundle holds.
APP_EXPORT QCoro::Task<MissingModelFiles> missingFolderModelFiles(QStringList urls, QString folderName);

// Whether the scene model "dinov2/dinov2_vits14_fp16.onnx" is in the bundle or on disk.
APP_EXPORT QCoro::Task<bool> isModelFileResolvable(ModelBundleClient& bundle = engineModelBundleClient());
