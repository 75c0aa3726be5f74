/*
 * Lower-cases the error text once and searches it for fixed substrings, so each marker must itself
 * be written in lower case.
 */
#include "utils/gpu_issue_text.h"

#include <array>

bool errorSuggestsGpuIssue(const QString& text) {
  static constexpr std::array<QStringView, 6> kMarkers = {u"directml", u"gpu", u"d3d", u"execution provider",
                                                          u"显卡", u"加速"};
  const QString lowered = text.toLower();
  for (const QStringView marker : kMarkers) {
    if (lowered.contains(marker)) return true;
  }
  return false;
}
