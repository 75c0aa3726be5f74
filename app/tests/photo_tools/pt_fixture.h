// The photo tools' controllers against doubles: recorded info bars and telemetry, a clock that stands still,
// choosers that answer what the test sets, and a file manager that only notes the folders it was asked to open.
#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "manual_clock.h"
#include "photo_tools/controller/pt_tool_env.h"
#include "recording_telemetry.h"
#include "recording_view_util.h"

namespace test_support {

class PtToolTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.isValid()); }

  PtToolEnv env() {
    PtToolEnv result;
    result.viewUtil = &viewUtil;
    result.telemetry = &telemetry;
    result.clock = clock;
    result.pickers.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> { 
      std::optional<QString> answer = pickedFolder;  // co_return moves from what it is given
      co_return answer;
    };
    result.pickers.pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
      pickedGroup = group;
      QStringList answer = pickedFiles;
      co_return answer;
    };
    result.pickers.pickSavePath = [this](QString suggested, FilePickerTypeGroup group)
        -> QCoro::Task<std::optional<QString>> {
      suggestedSaveName = suggested;
      pickedGroup = group;
      std::optional<QString> answer = pickedSavePath;
      co_return answer;
    };
    result.pickers.pickOpenFile = [this](FilePickerTypeGroup group) -> QCoro::Task<std::optional<QString>> {
      pickedGroup = group;
      std::optional<QString> answer = pickedOpenFile;
      co_return answer;
    };
    result.openFolder = [this](QString opened) -> QCoro::Task<> {
      openedFolders.append(opened);
      co_return;
    };
    return result;
  }

  // A file of a few bytes at the relative path, folders made as needed.
  QString touch(const QString& relative, const QByteArray& bytes = "x") {
    const QString path = folder.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  // A photo of one colour, in the format its extension names, folders made as needed.
  QString photo(const QString& relative, QSize size, QColor fill = QColor(128, 128, 128)) {
    const QString path = folder.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    EXPECT_TRUE(image.save(path));
    return path;
  }

  QString subfolder(const QString& relative) {
    const QString path = folder.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }

  QStringList barTexts() const {
    QStringList texts;
    for (const InfoBarOptions& bar : viewUtil.bars) texts.append(bar.title.isEmpty() ? bar.content : bar.title);
    return texts;
  }

  QTemporaryDir folder;
  RecordingViewUtil viewUtil;
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::optional<QString> pickedFolder;
  QStringList pickedFiles;
  std::optional<QString> pickedSavePath;
  std::optional<QString> pickedOpenFile;
  std::optional<FilePickerTypeGroup> pickedGroup;
  QString suggestedSaveName;
  QStringList openedFolders;
};

}  // namespace test_support
