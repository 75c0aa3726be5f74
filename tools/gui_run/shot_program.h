// The start of a program that shoots the app's screens: its output folder from the command line, created,
// and a temporary folder that holds the user's folders for the run.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <expected>
#include <memory>

struct ShotProgram {
  QString output;
  std::unique_ptr<QTemporaryDir> folder;
};

// `name` is the program's name for the usage text. Errors say what is wrong, ready to print.
std::expected<ShotProgram, QString> startShotProgram(int argc, char** argv, const QString& name);
