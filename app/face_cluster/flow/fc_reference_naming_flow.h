// Naming persons after reference photos: the engine embeds the face of every reference photo, each person
// is represented by one stored face feature, and the most similar pairs name the persons. Names come from
// the file names, from text read on the photos, or beside the pictures of an assist-naming workbook.
#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "app_export.h"
#include "face_cluster/flow/fc_naming_types.h"
#include "face_cluster/flow/fc_naming_flow.h"

class APP_EXPORT FcReferenceNamingFlow final : public FcNamingFlow {
  Q_OBJECT

 public:
  explicit FcReferenceNamingFlow(FcDetailFlowHost& host, QObject* parent = nullptr) : FcNamingFlow(host, parent) {}

  // Names persons after the reference photos whose faces match them: names from the file names, or read on
  // the photos when `namesByOcr`. Ends silently when the page has gone before the dialog opens.
  QCoro::Task<> start(std::shared_ptr<Page> page, QStringList imagePaths, bool namesByOcr, bool fastOcr = false);
  // The same with the names given beside the pictures (avatars saved from an assist-naming workbook).
  QCoro::Task<> startWithNames(std::shared_ptr<Page> page, std::vector<FcNamedReferenceImage> references);
};
