// A shown window for the single-model pages' tests with a scripted engine, a download service over in-memory
// files, recorded info bars and pickers that answer what the test set, and input sent through the window to
// the widget under the pointer as a user's would be.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "models/fake_model_http.h"
#include "page/component/common/content_dialog.h"
#include "page/component/model_download/single_model_page_services.h"
#include "service/ai_model/model_download_service.h"
#include "single_model_service/scripted_single_model_engine.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"
#include "widgets_shared/recording_view_util.h"

namespace single_model_test {

class SingleModelWindowTest : public ::testing::Test {
 protected:
  SingleModelWindowTest() {
    window.resize(1400, 900);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  FilePickers pickers() {
    FilePickers chosen;
    chosen.pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
      pickedGroups.append(group.label);
      QStringList answer = filesToPick;
      co_return answer;
    };
    chosen.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = folderToPick;
      co_return answer;
    };
    return chosen;
  }
  // The page's services over the fixture's engine, downloads, bars and pickers.
  SingleModelPageServices services() {
    return SingleModelPageServices{
        .engine = engine,
        .downloads = downloads,
        .telemetry = telemetry,
        .clock = clock,
        .view = bars,
        .pickers = pickers(),
        .isTopmost = {},
        .endWork = &endWork,
    };
  }
  static void settle() {
    for (int round = 0; round < 4; ++round) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  // A photo of one colour, written as PNG.
  QString photo(const QString& name, QColor colour, QSize size = {60, 40}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = root.filePath(name);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  QPoint inWindow(QWidget* widget, QPoint local = {}) const {
    return widget->mapTo(&window, local.isNull() ? widget->rect().center() : local);
  }
  void clickOn(QWidget* widget, QPoint local = {}) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, inWindow(widget, local));
    settle();
  }
  void hover(QWidget* widget) {
    QTest::mouseMove(window.windowHandle(), inWindow(widget));
    settle();
  }
  // The item of the shown import menu, clicked through the menu's own window.
  void chooseMenuItem(const QString& text) {
    QMenu* menu = nullptr;
    ASSERT_TRUE(test_support::pumpUntil([&] {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMenu*>(top); shown && shown->isVisible()) menu = shown;
      return menu != nullptr;
    }));
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, menu->actionGeometry(action).center());
      settle();
      return;
    }
    FAIL() << "no menu item " << text.toStdString();
  }
  // A click on the import box of `emptyArea`, then "选择照片" answered with the files, until `count` has them.
  void importThroughMenu(QWidget* emptyArea, const QStringList& files, const std::function<qsizetype()>& count) {
    QWidget* box = emptyArea->findChild<QWidget*>(QStringLiteral("uploadBox"));
    ASSERT_NE(box, nullptr) << "the import box is shown";
    clickOn(box);
    filesToPick = files;
    chooseMenuItem(QStringLiteral("选择照片"));
    ASSERT_TRUE(test_support::pumpUntil([&] { return count() == files.size(); }));
    settle();
  }
  QStringList barTexts() const {
    QStringList texts;
    for (const InfoBarOptions& bar : bars->bars) texts.append(bar.title + QStringLiteral("|") + bar.content);
    return texts;
  }
  QStringList callsStarting(const QString& prefix) const {
    QStringList matching;
    for (const QString& call : engine.calls)
      if (call.startsWith(prefix)) matching.append(call);
    return matching;
  }
  ContentDialog* closeQuestion() const {
    for (ContentDialog* dialog : window.findChildren<ContentDialog*>()) {
      if (dialog->isVisible() && dialog->title() == QStringLiteral("确定关闭吗？")) return dialog;
    }
    return nullptr;
  }
  static QPushButton* buttonLabelled(QWidget* within, const QString& text) {
    for (QPushButton* button : within->findChildren<QPushButton*>())
      if (button->text() == text) return button;
    return nullptr;
  }

  QTemporaryDir root;
  QWidget window;
  ScriptedSingleModelEngine engine;
  model_test::FakeModelHttp http;
  ModelDownloadService downloads{http};
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  DetachedTasks endWork;
  QStringList filesToPick;
  std::optional<QString> folderToPick;
  QStringList pickedGroups;
};

}  // namespace single_model_test
