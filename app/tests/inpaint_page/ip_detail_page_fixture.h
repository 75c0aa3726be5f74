// The inpaint editor page in a shown window, over the scripted engine, with recording pickers, info bars and
// confirmations, and the helpers its window tests share.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_project_detail_page.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "ip_detail_state_fixture.h"
#include "photo_tools/pt_dialog_input.h"
#include "widgets_shared/recording_view_util.h"

namespace ip_test {

class IpDetailPageFixture : public IpDetailStateFixture {
 protected:
  void SetUp() override {
    IpDetailStateFixture::SetUp();
    photoPath = photo("shot.jpg", QSize(400, 300));
    engine.sizes[photoPath] = QSize(400, 300);
  }
  void openPage() {
    IpProjectDetailPageDeps deps{
        .database = database(),
        .events = events,
        .service = *service,
        .telemetry = telemetry,
        .view = viewUtil,
        .pickers = FilePickers{.pickFiles = [this](FilePickerTypeGroup) -> QCoro::Task<QStringList> {
                                 co_return QStringList(pickedFiles.isEmpty() ? QStringList{photoPath} : pickedFiles);
                               },
                               .pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
                                 if (pickedFolder) co_return std::optional<QString>(*pickedFolder);
                                 co_return std::optional<QString>(photos.filePath("out"));
                               }},
        .confirm = [this](QString title, QString content) -> QCoro::Task<bool> {
          confirms << title + QLatin1Char('|') + content;
          co_return true;
        },
        .downloadModels = [this](QWidget*, QString title, MissingModelFiles) -> QCoro::Task<bool> {
          downloads << title;
          engine.missing = {};  // the files arrived
          co_return true;
        },
        .openFolder = [this](QString folder) -> QCoro::Task<bool> {
          opened << folder;
          co_return folderShown;
        },
        .popRoute = {},
        .clock = clock(),
        .isTopmost = {},
        .decodeThumbnail = decodeThumbnail};
    page = std::make_unique<IpProjectDetailPage>(std::move(deps), *await(projects->getProject(projectId)));
    page->resize(1200, 700);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    await(page->started());
    settlePage();
  }
  void TearDown() override {
    page.reset();
    IpDetailStateFixture::TearDown();
  }
  // The work the clicks started, and the rebuild it queued.
  void settlePage() {
    clock()->advanceBy(IpProjectDetailState::kSaveDelayMs);
    await(page->state().idle());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  void screenshot(const char* name) {
    const QByteArray folder = qgetenv("VEXILO_IP_SCREENSHOTS");
    if (!folder.isEmpty()) page->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
  }
  QColor canvasPixel(QPoint local) { return page->canvas()->grab().toImage().pixelColor(local); }

  // Opens the import box's menu with the mouse and chooses `item` in it the same way.
  void chooseFromImportMenu(const QString& item) {
    QPushButton* box = importBox();
    ASSERT_NE(box, nullptr);
    test_support::ptClickOn(box, QPoint(50, 60));
    QMenu* menu = page->uploadFlyout().openMenu();
    ASSERT_NE(menu, nullptr) << "the import menu";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == item) chosen = action;
    }
    ASSERT_NE(chosen, nullptr) << item.toStdString();
    test_support::ptClickOn(menu, menu->actionGeometry(chosen).center());
    settlePage();
  }
  QPushButton* importBox() const {
    return page->emptyState()->findChild<QPushButton*>(QStringLiteral("ipImportBox"));
  }
  // The photo files imported so far, by file name.
  QStringList importedNames() const {
    QStringList names;
    for (const IpImageEditState& image : page->state().images()) names << QFileInfo(image.path).fileName();
    return names;
  }

  RecordingViewUtil recordedBars;
  std::shared_ptr<ViewUtil> viewUtil{std::shared_ptr<ViewUtil>(), &recordedBars};
  QString photoPath;
  QStringList opened;
  bool folderShown = true;  // what the file manager answers
  QStringList downloads;
  QStringList confirms;  // "title|content", each answered yes
  QStringList pickedFiles;               // what the photo picker returns; empty: the one photo
  std::optional<QString> pickedFolder;   // what the folder picker returns; none: the export folder
  DecodedImageCache::Decode decodeThumbnail;  // the photo list's decodes; none: the page's own
  std::unique_ptr<IpProjectDetailPage> page;
};

}  // namespace ip_test
