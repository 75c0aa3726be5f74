/*
 * Decides whether re-applying earlier edits could change a packed image, by looking for their
 * patch files and comparing the size in its header.
 */
#include "bridge_client/engine_ogp_prior_edits.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>

namespace {

uint32_t packedHeaderWord(const QByteArray& packed, int at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(packed[at + i]);
  return value;
}

}  // namespace

bool ogpPriorEditsLeavePackedUnchanged(const QByteArray& packedRgba,
                                       const std::vector<bridge::OgpAiInpaintPriorEdit>& priorEdits, uint32_t width,
                                       uint32_t height) {
  const bool anyPatchLeft = std::any_of(priorEdits.begin(), priorEdits.end(), [](const auto& edit) {
    return QFileInfo::exists(QString::fromStdString(edit.patch_path));
  });
  // The length check must come before the header reads below. An empty edit list counts as no
  // patch left, so the sizes alone decide.
  if (anyPatchLeft || width == 0 || height == 0 || packedRgba.size() < 8) return false;
  return packedHeaderWord(packedRgba, 0) == width && packedHeaderWord(packedRgba, 4) == height;
}
