/*
 * Converts stored integers into smart pick enumerators, and enumerators into names for storage and
 * for logs. The way in clamps, so an odd database value still gives a valid enumerator. The way
 * out uses the enumerator's number as an index into a name table, so each table has to keep the
 * order its enum has in the header.
 */
#include "smart_pick/data/sp_enums.h"

#include <algorithm>
#include <array>

namespace {

// Inserting or reordering an enumerator without the same change here gives values the wrong name.
constexpr std::array kSensitivityNames{"weak", "standard", "strong"};
constexpr std::array kSimilarityNames{"duplicate", "standard", "similar"};
constexpr std::array kSessionNames{"notStarted", "running", "completed"};
constexpr std::array kAnalysisNames{"idle", "queued", "analyzing", "done", "unreadable"};
constexpr std::array kFilterNames{"all", "closedEye", "blur", "overexposure", "underexposure", "duplicate"};
constexpr std::array kExportNames{"normal", "closedEye", "blur", "overexposure", "underexposure", "duplicate"};

template <std::size_t N>
QString text(const char* enumName, const std::array<const char*, N>& names, int index) {
  // `at` checks the range: an index past the table, or a negative one turned into a huge size_t,
  // throws instead of reading stray memory.
  return QString::fromLatin1(enumName) + QLatin1Char('.') + QString::fromLatin1(names.at(std::size_t(index)));
}

}  // namespace

SpPickSessionState spPickSessionStateFromDb(std::int64_t value) {
  // The 2 is the index of `completed`, so -1 reads as `notStarted` and 7 as `completed`. A state
  // added after it would need a higher bound.
  return static_cast<SpPickSessionState>(std::min<std::int64_t>(std::max<std::int64_t>(value, 0), 2));
}

SpImageAnalysisState spImageAnalysisStateFromDb(std::int64_t value) {
  // 4 is stored for an unreadable photo only; any other value past done still reads done.
  if (value == spIndex(SpImageAnalysisState::unreadable)) return SpImageAnalysisState::unreadable;
  // With `done` at 3, a stored 5 becomes 3 and a stored -2 becomes 0, `idle`.
  const std::int64_t done = spIndex(SpImageAnalysisState::done);
  return static_cast<SpImageAnalysisState>(std::min<std::int64_t>(std::max<std::int64_t>(value, 0), done));
}

const char* spValueName(SpSensitivity value) { return kSensitivityNames.at(std::size_t(spIndex(value))); }
const char* spValueName(SpDuplicateSimilarity value) { return kSimilarityNames.at(std::size_t(spIndex(value))); }

QString spText(SpSensitivity value) { return text("SpSensitivity", kSensitivityNames, spIndex(value)); }
QString spText(SpDuplicateSimilarity value) {
  return text("SpDuplicateSimilarity", kSimilarityNames, spIndex(value));
}
QString spText(SpPickSessionState value) { return text("SpPickSessionState", kSessionNames, spIndex(value)); }
QString spText(SpImageAnalysisState value) {
  return text("SpImageAnalysisState", kAnalysisNames, spIndex(value));
}
QString spText(SpPhotoFilterKind value) { return text("SpPhotoFilterKind", kFilterNames, spIndex(value)); }
QString spText(SpExportMarkKind value) { return text("SpExportMarkKind", kExportNames, spIndex(value)); }
