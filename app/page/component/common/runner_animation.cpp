/*
 * Shows a still picture on a round dark label, which stays bare if loading fails.
 */
#include "page/component/common/runner_animation.h"

#include <QFile>

#include "utils/app_install_paths.h"

RunnerAnimation::RunnerAnimation(int size, QWidget* parent) : QLabel(parent) {
  setFixedSize(size, size);
  // Half the side as radius makes a circle: 120 gives 60.
  setStyleSheet(QStringLiteral("background: #111111; border-radius: %1px;").arg(size / 2));
  const QString path =
      AppInstallPaths::current().resourcesFolder() + QStringLiteral("/assets/animations/runner-static.png");
  QPixmap still;
  if (QFile::exists(path) && still.load(path)) {
    // Expanding fills the square; the longer side may exceed it.
    setPixmap(still.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
  }
}

bool RunnerAnimation::hasStill() const { return !pixmap().isNull(); }
