// The naming screens over the naming flows' fixture (a real database, a scripted engine, recorded info bars
// and events): a shown window hosts the dialogs, pickers answer as the test says, and the avatar cutter
// hands out small pictures.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "face_cluster/service/fc_export_backend.h"
#include "face_cluster_naming/fc_naming_fixture.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/component/assist_naming_dialog.h"

namespace fc_naming_screens_test {

// An encoded square picture of one colour.
inline QByteArray pictureOf(QColor colour, const char* format, int side = 64) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

// Cuts an avatar per request: the picture given for the request's photo path, empty for other paths.
class PictureAvatars final : public FcExportBackend {
 public:
  QCoro::Task<QList<QByteArray>> extractFaceAvatarsBatch(std::vector<bridge::FaceAvatarBatchItem> items,
                                                         BatchProgress onProgress) override {
    requests = items;
    QList<QByteArray> crops;
    const auto total = static_cast<int>(items.size());
    for (int i = 0; i < total; ++i) {
      const auto found = pictures.find(QString::fromStdString(items[static_cast<std::size_t>(i)].image_path));
      crops.append(found == pictures.end() ? QByteArray() : found->second);
      if (onProgress) onProgress(i + 1, total);
    }
    if (onCut) onCut();
    co_return crops;
  }

  std::map<QString, QByteArray> pictures;
  std::vector<bridge::FaceAvatarBatchItem> requests;
  std::function<void()> onCut;
};

class ScreensTest : public fc_naming_test::NamingTest {
 protected:
  void SetUp() override {
    NamingTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NamingTest::TearDown();
  }

  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // The dialog shown on top; null when none is open.
  DialogRoute* openRoute() const {
    DialogRoute* top = nullptr;
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (!route->isFinished()) top = route;
    }
    return top;
  }
  template <class Dialog>
  Dialog* openDialog() const {
    DialogRoute* route = openRoute();
    return route ? qobject_cast<Dialog*>(route->content()) : nullptr;
  }

  QStringList barTexts() const {
    QStringList texts;
    for (const InfoBarOptions& bar : view.bars) texts << bar.title + u'/' + bar.content;
    return texts;
  }

  // Assist-naming dialogs -------------------------------------------------------------------------------

  FcAssistNamingDeps assistDeps() {
    FcAssistNamingDeps deps;
    deps.database = &database();
    deps.view = &view;
    deps.events = &events;
    deps.clock = clock();
    deps.avatars = avatars;
    FilePickers pickers;
    pickers.pickSavePath = [this](QString suggestedName,
                                  FilePickerTypeGroup group) -> QCoro::Task<std::optional<QString>> {
      suggestedNames.push_back(suggestedName);
      pickerGroups.push_back(group);
      std::optional<QString> answer = savePath;  // a copy: co_return would move the member
      co_return answer;
    };
    pickers.pickOpenFile = [this](FilePickerTypeGroup group) -> QCoro::Task<std::optional<QString>> {
      pickerGroups.push_back(group);
      if (onOpenPicked) onOpenPicked();
      std::optional<QString> answer = openPath;
      co_return answer;
    };
    deps.pickers = pickers;
    deps.findDetailController = [this](std::int64_t id) -> FcProjectDetailController* {
      return id == projectId ? detailController.get() : nullptr;
    };
    return deps;
  }
  AssistNamingDialog* openAssistDialog() {
    AssistNamingDialog* dialog = showAssistNamingDialog(window.get(), projectId, assistDeps());
    EXPECT_NE(dialog, nullptr);
    settle();
    return dialog;
  }

  std::unique_ptr<QWidget> window;
  std::shared_ptr<PictureAvatars> avatars = std::make_shared<PictureAvatars>();
  std::unique_ptr<FcProjectDetailController> detailController;
  std::optional<QString> savePath;
  std::optional<QString> openPath;
  std::function<void()> onOpenPicked;
  QStringList suggestedNames;
  std::vector<FilePickerTypeGroup> pickerGroups;
};

}  // namespace fc_naming_screens_test
