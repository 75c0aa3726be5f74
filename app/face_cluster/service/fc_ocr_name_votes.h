// The word-list candidates read on one person's photos, counted until the person's scan ends. The winner
// has the most votes; among equal votes the longest name (in code points); among those the one voted
// for first.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "app_export.h"

class APP_EXPORT FcOcrNameVotes {
 public:
  // Counts one vote for the trimmed name and gives its votes so far; an empty name counts nothing (0).
  int add(const QString& name);
  std::optional<QString> winner() const;
  bool isEmpty() const { return _candidates.empty(); }

 private:
  struct Candidate {
    QString name;
    int votes = 0;
  };
  std::vector<Candidate> _candidates;  // in the order of their first vote
};
