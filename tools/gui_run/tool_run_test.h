// The body of a real-window test of one tool's screens after a first run: the screens driven, the named
// shots taken and painted, and no painter refused on the way. The program's argument is the shot folder.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

#include "home_run_shots.h"
#include "vexilo_test_paths.h"

inline void expectToolScreens(const QString& failureShot, const ToolScreens& screens, const QStringList& shots,
                              bool remotePicking = false, const QStringList& modelHostArguments = {}) {
  const auto run = shootToolAfterFirstRun(QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
                                          QCoreApplication::arguments().value(1), failureShot, screens, shots,
                                          remotePicking, modelHostArguments);
  ASSERT_TRUE(run.has_value()) << run.error().toStdString();
  EXPECT_TRUE(run->painterWarnings.isEmpty()) << run->painterWarnings.join(u'\n').toStdString();
}
