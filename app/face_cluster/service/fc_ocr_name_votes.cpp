/*
 * Keeps a small list of names with their vote counts and picks the best by one pass over it.
 */
#include "face_cluster/service/fc_ocr_name_votes.h"

#include <QList>

#include <algorithm>

namespace {

// QString's own size counts UTF-16 units, where a rare character outside the basic plane would
// count as two.
qsizetype codePoints(const QString& text) { return text.toUcs4().size(); }

}  // namespace

int FcOcrNameVotes::add(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return 0;
  auto found = std::find_if(_candidates.begin(), _candidates.end(),
                            [&](const Candidate& candidate) { return candidate.name == trimmed; });
  if (found == _candidates.end()) found = _candidates.insert(_candidates.end(), Candidate{trimmed, 0});
  return ++found->votes;
}

std::optional<QString> FcOcrNameVotes::winner() const {
  const Candidate* best = nullptr;
  for (const Candidate& candidate : _candidates) {
    // Both comparisons are strict, so a full tie keeps the earlier name. With "AB" and "ABC" at 2
    // votes each, "ABC" wins.
    const bool better = best == nullptr || candidate.votes > best->votes ||
                        (candidate.votes == best->votes && codePoints(candidate.name) > codePoints(best->name));
    if (better) best = &candidate;
  }
  if (best == nullptr) return std::nullopt;
  return best->name;
}
