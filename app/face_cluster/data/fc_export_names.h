// Names of exported folders and files: one rule makes a user's text safe as a single path component on
// every desktop system, and a register hands out names unique within one kind of folder ("x", "x_2",
// "x_3", ...). Pure: nothing here touches the disk.
#pragma once

#include <QSet>
#include <QString>

#include "app_export.h"

// Replaces the characters the systems refuse in file names and every run of white space by "_", and a
// leading "." (a hidden file) by "_". May give an empty text.
APP_EXPORT QString fcSanitizeExportName(const QString& name);
// The same for scene names, with "scene" for an empty result.
APP_EXPORT QString fcSanitizeSceneFolderName(const QString& name);

class APP_EXPORT FcUniqueNames {
 public:
  // The name itself when it is free, else the name with "_2", "_3", ... (the first free one); the result
  // is taken. Names compare exactly, case included.
  QString take(const QString& wanted);
  // What take would give, without taking it.
  QString peek(const QString& wanted) const;
  bool contains(const QString& name) const { return _taken.contains(name); }

 private:
  QSet<QString> _taken;
};
