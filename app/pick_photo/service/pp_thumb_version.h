// The version of a pick thumbnail: a digest of everything its bytes follow from (the source file's path
// and identity, the long-edge limit, the watermark record and the watermark picture's identity). It names
// a cached thumbnail and is the answer's entity tag, so a browser's copy is confirmed without decoding.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "pick_photo/service/pp_file_identity.h"

struct APP_EXPORT PpThumbInputs {
  QString sourcePath;
  PpFileIdentity source;
  std::uint32_t maxEdge = 0;
  std::optional<QString> watermarkRecord;
  // The picture the record names, when it names one.
  std::optional<PpFileIdentity> watermarkPicture;
};

// 32 lowercase hex digits.
APP_EXPORT QByteArray ppThumbVersion(const PpThumbInputs& inputs);

// The entity tag of a version, quoted: "\"<version>\"".
APP_EXPORT QByteArray ppThumbEntityTag(const QByteArray& version);

// Whether an If-None-Match value names the tag ("*", or a comma-separated list; weak tags count).
APP_EXPORT bool ppEntityTagMatches(const QByteArray& ifNoneMatch, const QByteArray& entityTag);
