// A scratch folder of photo files for the drop and folder walk tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

#include "utils/drop_import_paths.h"

class DropFixture : public testing::Test {
 protected:
  QString path(const QString& relative) const { return _root.path() + u'/' + relative; }

  // Creates the file (and its folders) under the scratch folder and returns its absolute path.
  QString touch(const QString& relative) const {
    const QString absolute = path(relative);
    QDir().mkpath(QFileInfo(absolute).path());
    QFile file(absolute);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << absolute.toStdString();
    return absolute;
  }
  QString makeDir(const QString& relative) const {
    QDir().mkpath(path(relative));
    return path(relative);
  }
  // The paths relative to the scratch folder, for readable comparisons.
  QStringList relative(const QStringList& absolutePaths) const {
    QStringList names;
    for (const QString& absolute : absolutePaths) names.append(absolute.mid(_root.path().size() + 1));
    return names;
  }
  static DropItem file(const QString& p) { return DropItem{p, false}; }
  static DropItem folder(const QString& p) { return DropItem{p, true}; }

 private:
  QTemporaryDir _root;
};
