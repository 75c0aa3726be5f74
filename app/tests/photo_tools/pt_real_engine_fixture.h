// The photo tools' controllers on the real engine library (opened from <bin>/../lib): photos written by Qt,
// their sizes read back by Pillow, and outside readers run as programs.
#pragma once

#include <QDir>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include "bridge_client/engine_api_client.h"
#include "bridge_client/engine_image_tools_api.h"
#include "bridge_client/engine_lib.h"
#include "pt_fixture.h"
#include "python_run.h"

namespace test_support {

class PtRealEngineTest : public PtToolTest {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  QString writeImage(const QString& name, QSize size, const char* format) {
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 255 / size.width(), y % 256, 90));
    const QString path = folder.filePath(name);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    EXPECT_TRUE(image.save(path, format, 95));
    return path;
  }

  // "name width height" per file of the folder, as Pillow reads them, sorted by name.
  QString pillowSizes(const QString& dir) {
    return runPython3Snippet(QStringLiteral(
                                 "import os,sys\nfrom PIL import Image\n"
                                 "for n in sorted(os.listdir(sys.argv[1])):\n"
                                 "  im=Image.open(os.path.join(sys.argv[1],n)); print(n, im.format, *im.size)"),
                             {dir});
  }

  static QString runOutsideReader(const QString& program, const QStringList& arguments) {
    QProcess process;
    // test-programs: from callers of runOutsideReader (program)
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  EngineImageToolsApi api{engineClient()};
};

}  // namespace test_support
