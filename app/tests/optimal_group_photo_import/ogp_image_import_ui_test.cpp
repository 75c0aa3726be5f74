// An import run under its dialog over a real window, on the scripted engine and a real database.
#include <QApplication>
#include <QWidget>

#include "ogp_import_fixture.h"
#include "optimal_group_photo/page/ogp_image_import_ui.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "page/component/common/dialog_route.h"

namespace ogp_import_test {
namespace {

// Gives each test a window and keeps what comes back through the dialog's two callbacks: how often
// a stop was asked for, and each notice with its warning flag.
class ImportUiTest : public OgpImportFixture {
 protected:
  void SetUp() override {
    OgpImportFixture::SetUp();
    openWindow();
  }
  // The service lives on this frame while the import task refers to it, so the outcome has to be
  // awaited here and the task must not be returned to the test.
  OgpImageImportOutcome run(std::int64_t project, const QStringList& paths) {
    OgpImageImportService service(database(), engine, project, clock());
    return await(OgpImageImportUi::runWithDialog(
        window.get(), paths, [this] { ++stops; }, service, clock(),
        [this](QWidget*, bool warning, const QString& text) { messages.push_back({warning, text}); }));
  }
  // Counts dialogs in the window's object tree, where one closed through deleteLater stays until
  // its deferred delete has been delivered.
  int openDialogs() const { return static_cast<int>(window->findChildren<OgpImportProgressDialog*>().size()); }

  int stops = 0;
  std::vector<std::pair<bool, QString>> messages;
};

TEST_F(ImportUiTest, TheDialogShowsDuringTheImportAndGoesAfterIt) {
  const std::int64_t project = addFolderProject(QStringLiteral("ui"));
  // This path is stored before the run, so of the two imported paths one is a duplicate and one is
  // new, which gives success(1, 1).
  addPhoto(project, QStringLiteral("/shots/old.jpg"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 1);
  // No count can be -1, so the later check also fails if the engine hook never ran.
  int dialogsDuringAnalysis = -1;
  engine.importItems = {{"/shots/a.jpg", "started", "检测", 0.5, 1, 0}};
  engine.beforeImportItem = [&](std::size_t) {
    dialogsDuringAnalysis = static_cast<int>(window->findChildren<OgpImportProgressDialog*>().size());
  };

  const OgpImageImportOutcome outcome = run(project, {QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/old.jpg")});
  // Deletes closed dialogs now; without this step openDialogs() could still count one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(outcome, OgpImageImportOutcome::success(1, 1));
  EXPECT_EQ(dialogsDuringAnalysis, 1);
  EXPECT_EQ(openDialogs(), 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(messages[0].first);
  EXPECT_EQ(messages[0].second, QStringLiteral("1 张照片已重复，成功导入 1 张照片"));
  EXPECT_EQ(stops, 0);
}

TEST_F(ImportUiTest, AFailureIsAWarningAndNoPhotoIsKept) {
  const std::int64_t project = addFolderProject(QStringLiteral("uifail"));
  engineAnswers({QStringLiteral("/shots/a.jpg")}, 1);
  // The scripted text is thrown out of the stream and has to reappear behind the prefix of the
  // warning.
  engine.importStreamError = "坏了";
  const OgpImageImportOutcome outcome = run(project, {QStringLiteral("/shots/a.jpg")});
  EXPECT_EQ(outcome.kind, OgpImageImportOutcomeKind::failed);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].first);
  EXPECT_EQ(messages[0].second, QStringLiteral("分析照片失败：坏了"));
  EXPECT_EQ(count(QStringLiteral("ogp_images")), 0);
}

}  // namespace
}  // namespace ogp_import_test
