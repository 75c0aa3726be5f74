// The model files still to fetch: download URL -> destination path in the downloaded-models folder, in
// insertion order, each URL once.
#pragma once

#include <QList>
#include <QString>

#include "app_export.h"

struct MissingModelFile {
  QString url;
  QString destinationPath;

  friend bool operator==(const MissingModelFile&, const MissingModelFile&) = default;
};

class APP_EXPORT MissingModelFiles {
 public:
  MissingModelFiles() = default;
  MissingModelFiles(std::initializer_list<MissingModelFile> entries);

  // A URL already present keeps its place and takes the new destination.
  void insert(const QString& url, const QString& destinationPath);
  // Inserts every entry of other, in its order.
  void merge(const MissingModelFiles& other);

  bool isEmpty() const { return _entries.isEmpty(); }
  qsizetype size() const { return _entries.size(); }
  bool contains(const QString& url) const;
  const QList<MissingModelFile>& entries() const { return _entries; }
  QList<MissingModelFile>::const_iterator begin() const { return _entries.begin(); }
  QList<MissingModelFile>::const_iterator end() const { return _entries.end(); }

  friend bool operator==(const MissingModelFiles&, const MissingModelFiles&) = default;

 private:
  QList<MissingModelFile> _entries;
};
