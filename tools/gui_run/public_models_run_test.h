// The body of a real-window test of one tool's screens with the public and fitted models served ahead of
// the stand-ins (as scripts/run.sh serves them): once the home frame is up, `screens` drives the tool with
// its photos in a temporary folder; every shot is written as a PNG into the folder given as the program's
// argument, the failing screen as `failureShot`, and no painter may be refused on the way.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include "gui_run.h"
#include "screen_shot.h"
#include "vexilo_test_paths.h"

using PublicModelScreens = std::function<std::expected<void, QString>(
    QWidget& window, const QString& photos, const QString& sourceDir, std::chrono::milliseconds safety,
    const std::function<void(const QString& name, QWidget& window)>& shoot)>;

inline void expectPublicModelScreens(const QString& failureShot, const PublicModelScreens& screens) {
  const QString output = QCoreApplication::arguments().value(1);
  ASSERT_FALSE(output.isEmpty()) << "usage: " << QCoreApplication::applicationName().toStdString() << " <screenshot folder>";
  ASSERT_TRUE(QDir().mkpath(output));
  const QTemporaryDir photos;
  ASSERT_TRUE(photos.isValid());
  std::optional<QString> failure;
  GuiRunOptions options;
  options.sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR"));
  options.publicModels = true;
  options.onStage = [&](GuiRunStage stage, QWidget& window) {
    if (stage != GuiRunStage::Home) return;
    const auto shot = [&](const QString& name, QWidget& shown) {
      EXPECT_TRUE(screenShotOf(shown).save(QDir(output).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
    };
    if (auto captured = screens(window, photos.path(), options.sourceDir, options.safety, shot); !captured) {
      failure = captured.error();
      shot(failureShot, window);  // where the run stopped, for the message
    }
  };
  GuiRun run(options);
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  ASSERT_FALSE(failure.has_value()) << failure->toStdString();
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << report->painterWarnings.join(u'\n').toStdString();
}
