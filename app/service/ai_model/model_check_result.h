// The outcome of a feature's model-file check: the files still to download once those the embedded bundle
// provides are taken out.
#pragma once

#include "service/ai_model/missing_model_files.h"

struct ModelCheckResult {
  MissingModelFiles missingFiles;  // download URL -> destination path

  bool allPresent() const { return missingFiles.isEmpty(); }

  friend bool operator==(const ModelCheckResult&, const ModelCheckResult&) = default;
};
