/*
 * Keeps a small ordered map in a list: construction and merging both go through insert, which
 * keeps each URL unique.
 */
#include "service/ai_model/missing_model_files.h"

#include <algorithm>

MissingModelFiles::MissingModelFiles(std::initializer_list<MissingModelFile> entries) {
  for (const MissingModelFile& entry : entries) insert(entry.url, entry.destinationPath);
}

void MissingModelFiles::insert(const QString& url, const QString& destinationPath) {
  // A linear search by URL alone; the destination plays no part in identity, so on duplicates the
  // last destination wins.
  const auto found = std::ranges::find(_entries, url, &MissingModelFile::url);
  if (found != _entries.end()) {
    found->destinationPath = destinationPath;
    return;
  }
  _entries.append({url, destinationPath});
}

void MissingModelFiles::merge(const MissingModelFiles& other) {
  for (const MissingModelFile& entry : other) insert(entry.url, entry.destinationPath);
}

bool MissingModelFiles::contains(const QString& url) const {
  return std::ranges::find(_entries, url, &MissingModelFile::url) != _entries.end();
}
