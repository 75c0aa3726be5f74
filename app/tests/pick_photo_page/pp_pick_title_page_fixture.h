// The pick page in a window over the real controller and database, with its title bar's choosers answered
// by the test, its bars and telemetry recorded, and optionally a server whose configuration the test sets.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>
#include <optional>

#include "page/component/common/view_util_loading.h"
#include "pick_photo/page/pick_photo_page.h"
#include "pp_cached_pick_fixture.h"
#include "routes/service_registry.h"
#include "run_until_done.h"
#include "server/server.h"
#include "utils/app_key_value_store.h"

namespace pp_test {

// One photo to seed through projectWith. The name is read as UTF-8 and serves as both the file
// name on disk and the row's name; the columns left out stay 0, so {"a.jpg", 1} sets status 1 with
// no stars and no flag.
struct ShotRow {
  const char* name;
  std::int64_t status = 0;
  std::int64_t stars = 0;
  std::int64_t flag = 0;
};

// A test seeds a project with projectWith, may call makeServer, sets hooks and answers, then calls
// openPage. From there the page runs on the real controller, and its choosers come back to the
// queues and counters held here.
class PpPickTitlePageFixture : public PpCachedPickFixture {
 protected:
  // The page goes first because it was given raw pointers to the server, bars and telemetry, and
  // callbacks that capture this fixture. Widgets it released with deleteLater are then deleted
  // while those objects still exist, before the base takes down its own state.
  void TearDown() override {
    page.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PpPickFixture::TearDown();
  }

  std::int64_t projectWith(const std::vector<ShotRow>& rows, PickSettings settings, std::int64_t phase,
                           std::optional<std::int64_t> retouchPresetId = std::nullopt) {
    const std::int64_t projectId = makeProject(settings, retouchPresetId);
    for (const ShotRow& row : rows) {
      writePhoto(QString::fromUtf8(row.name));
      addImage(projectId, QString::fromUtf8(row.name), row.status, row.stars, row.flag);
    }
    // The || is SQL concatenation, so one statement gives each row its own path: with shots() at
    // /tmp/s, the row named a.jpg gets /tmp/s/a.jpg, the place its file was written.
    exec(QStringLiteral("UPDATE pp_images SET path = '%1/' || name WHERE project_id = %2").arg(shots()).arg(projectId));
    setPhase(projectId, phase);
    return projectId;
  }

  // A server over a store of its own with remote picking off, direct connections allowed or not.
  Server& makeServer(bool ipv6Allowed) {
    // This is an EXPECT because a gtest ASSERT returns without a value, which a method returning a
    // reference can't do.
    EXPECT_TRUE(serverDir.isValid());
    // The store is opened before the server is built, as the server's callback dereferences this
    // member whenever it is asked for the store.
    store = test_support::runUntilDone(AppKeyValueStore::open(serverDir.path(), QStringLiteral("title_bar_test")));
    store->remove(QString::fromLatin1(kRemoteServerEnabledKey));  // remote picking off
    server = std::make_unique<Server>([this]() -> AppKeyValueStore& { return *store; }, nullptr, ipv6Allowed);
    return *server;
  }

  // Everything the title bar gets is read here, so makeServer and any change to hooks must come
  // before this call; without makeServer the bar receives a null server. Answers are read when a
  // chooser opens and may be set later.
  void openPage(std::int64_t projectId) {
    PickPhotoTitleBarDeps bar;
    bar.server = server.get();
    bar.exports = {.feedback = &bars, .telemetry = &telemetry, .clock = clock(), .pickers = {}};
    bar.exports.pickers.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
      ++folderChoosers;
      std::optional<QString> answer;
      // Queued answers are used up in order. An empty queue gives the same result as a queued
      // nullopt, that is, no folder chosen, and both still count in folderChoosers.
      if (!folderAnswers.empty()) {
        answer = folderAnswers.front();
        folderAnswers.pop_front();
      }
      co_return answer;
    };
    bar.exports.pickers.pickSavePath = [this](QString suggested, FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
      suggestedNames.append(suggested);
      // Samples the loading overlay's reference count at the moment the save chooser is asked, so
      // a test can tell whether an overlay was up behind it.
      overlayWhileChoosing = ViewUtilLoading::referenceCount();
      co_return saveAnswer;
    };
    bar.confirm = [this](QString title, QString) -> QCoro::Task<bool> {
      confirmTitles.append(title);
      co_return confirmAnswer;
    };
    bar.hooks = hooks;
    page = std::make_unique<PickPhotoPage>(
        PickPhotoPageDeps{
            .registry = registry,
            .images = images,
            .clock = clock(),
            .makeController = [this](PpProject project, std::optional<QSet<QString>> pickOnly) {
              return newController(std::move(project), std::move(pickOnly));
            },
            .pushPage = [this](std::unique_ptr<QWidget> pushed) { this->pushed = std::move(pushed); },
            .popPage = [this] { ++pops; },
            .confirm = {},
            .showSuccess = {},
            .showError = {},
            .isTopmost = [](const QWidget*) { return true; },
            .titleBar = std::move(bar),
        },
        project(projectId).value_or(PpProject{}));
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    settlePage();
  }
  // Waits for the controller's pending work first and then delivers the events that work posted,
  // so assertions see the updated widgets. With no controller, just the events are processed.
  void settlePage() {
    if (PickPhotoController* controller = page->controller()) await(controller->idle());
    QCoreApplication::processEvents();
  }
  PickPhotoController& pageController() const { return *page->controller(); }
  LocalPhoto& pagePhoto(const QString& name) const {
    // An unknown name records a failure and falls back to the first photo, because a reference has
    // to be returned; the controller must therefore hold at least one photo.
    for (const auto& photo : pageController().photos())
      if (photo->fileName == name) return *photo;
    ADD_FAILURE() << "no photo " << name.toStdString();
    return *pageController().photos().front();
  }
  template <class T = QWidget>
  T* shown(const char* objectName) const {
    // Several widgets may share an object name while some are hidden, so the first visible match
    // counts. The result is null when none is visible, including when a parent is hidden.
    for (T* found : page->findChildren<T*>(QString::fromLatin1(objectName)))
      if (found->isVisible()) return found;
    return nullptr;
  }
  // Greenish pixels on the widget as painted.
  static int greenPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor colour = image.pixelColor(x, y);
        // The limits are strict and all three must hold: (40, 200, 80) counts, while white fails
        // on red and a green of exactly 150 fails too. The image is in device pixels, so the count
        // grows with the screen's scale.
        if (colour.green() > 150 && colour.red() < 90 && colour.blue() < 120) ++green;
      }
    return green;
  }
  // Where the test's exports go.
  QString exportFolder() {
    // Taking the parent of the data folder puts exports beside it, for example /tmp/x/data gives
    // /tmp/x/exported, so exported files don't mix with the app's own data.
    const QString folder = QFileInfo(appDataDir()).path() + QStringLiteral("/exported");
    makeFolder(folder);
    return folder;
  }

  ServiceRegistry registry;
  QTemporaryDir serverDir;
  std::unique_ptr<AppKeyValueStore> store;
  // Declared after the store so that it is destroyed before it.
  std::unique_ptr<Server> server;
  PickPhotoTitleBarHooks hooks;
  std::unique_ptr<PickPhotoPage> page;
  // Holds the last widget the page pushed; another push destroys the one before.
  std::unique_ptr<QWidget> pushed;
  std::deque<std::optional<QString>> folderAnswers;
  std::optional<QString> saveAnswer;
  bool confirmAnswer = true;
  QStringList confirmTitles;
  QStringList suggestedNames;
  // Stays -1 until a save chooser has opened, which keeps "never asked" apart from a count of 0.
  int overlayWhileChoosing = -1;
  int folderChoosers = 0;
  int pops = 0;
};

}  // namespace pp_test
