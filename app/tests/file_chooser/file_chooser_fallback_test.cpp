// Qt's widget dialog where the portal cannot ask: no bus, no portal, no file chooser on it, too old for
// folders, a failing call, a portal that exits mid-question. The widget dialog for each kind of question,
// its answers, and its end with its window. Writes the folder dialog's picture for review.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QListView>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "file_chooser/fake_file_chooser_portal.h"
#include "file_chooser/file_chooser_test_support.h"
#include "file_chooser/private_session_bus.h"
#include "run_until_done.h"
#include "support/pump_until.h"
#include "utils/system_file_chooser.h"
#include "utils/widget_file_dialog.h"
#include "vexilo_test_paths.h"

namespace file_chooser_test {
namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

// Presses the dialog's accept button ("Choose", "Open" or "Save"), as the user does.
void pressWidgetFileDialogAccept(QFileDialog& dialog) {
  // The button is found by its role, since its text changes with the mode and the language.
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole) continue;
    // A click on a disabled button does nothing, and the question would then stay open with no
    // hint why.
    EXPECT_TRUE(button->isEnabled());
    button->click();
  }
}

// One session as a fallback case sets it up: a private bus, maybe a portal on it, and the choosers.
struct FallbackSession {
  // Declared first because appSide is initialised from it, and so destroyed last, after the portal
  // and the choosers that talk over it.
  PrivateSessionBus bus;
  std::unique_ptr<FakeFileChooserPortal> portal;
  QDBusConnection appSide = bus.connect(QStringLiteral("app"));
  FilePickers pickers;

  FallbackSession() {
    // The lambda holds its own copy of the connection and hands out that same one whenever it is
    // called.
    pickers = fileChooserPickers(std::make_shared<SystemFileChooser>([app = appSide] { return app; }));
  }
  FakeFileChooserPortal& startPortal(uint version = 4, bool withFileChooser = true) {
    // The portal gets a connection name of its own, apart from the app's, so the two meet over the
    // bus as separate programs would.
    portal = std::make_unique<FakeFileChooserPortal>(bus.connect(QStringLiteral("portal")), version);
    EXPECT_TRUE(portal->publish(withFileChooser));
    return *portal;
  }
};

// One way in which the portal cannot ask. arrange shapes a new session before the question is put;
// an empty meanwhile is skipped.
struct FallbackCase {
  const char* name;
  std::function<void(FallbackSession&)> arrange;
  // Runs while the question is out, before the widget dialog is looked for.
  std::function<void(FallbackSession&)> meanwhile;
};

class ChooserFallbackTest : public ::testing::Test {
 protected:
  // A failed assertion can leave a test with its dialog open. It is closed here, or the next
  // test's search through the top-level windows would find it in place of its own.
  void TearDown() override {
    if (QFileDialog* left = shownWidgetFileDialog()) left->reject();
  }
  QTemporaryDir folders;
};

TEST_F(ChooserFallbackTest, TheWidgetDialogAsksWhereThePortalCannot) {
  const std::vector<FallbackCase> cases{
      {"no bus at all",
       [](FallbackSession& session) {
         const QString name = QUuid::createUuid().toString(QUuid::Id128);
         // Nothing listens at this path, so the connection is never established. Qt keeps
         // connections by name for the whole process, hence a fresh name that cannot pick up one
         // already open.
         const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), name);
         // Replaces the choosers that the session's constructor made on the private bus.
         session.pickers = fileChooserPickers(std::make_shared<SystemFileChooser>([none] { return none; }));
       },
       {}},
      {"a bus without the portal", [](FallbackSession&) {}, {}},
      {"a portal without the file chooser", [](FallbackSession& session) { session.startPortal(4, false); }, {}},
      {"a portal too old for folders", [](FallbackSession& session) { session.startPortal(2); }, {}},
      {"a portal whose call fails", [](FallbackSession& session) { session.startPortal().script.failCall = true; }, {}},
      {"a portal that exits mid-question",
       [](FallbackSession& session) { session.startPortal().script.answerAtOnce = false; },
       [](FallbackSession& session) {
         // The question has to reach the portal before the portal leaves, or this would only
         // repeat the case of a bus without one.
         ASSERT_TRUE(pumpUntil([&] { return !session.portal->questions.empty(); }));
         // Only the name is given up; the fake and its record of questions live on in the session,
         // and no answer is sent for the open question.
         session.portal->leave();
       }},
  };
  const QString chosen = folders.filePath(QStringLiteral("照片 2024"));
  ASSERT_TRUE(QDir().mkpath(chosen));
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bus and new choosers for each case, so nothing a chooser learned about one portal
    // carries over to the next.
    FallbackSession session;
    ASSERT_FALSE(session.bus.address().isEmpty()) << "the private dbus-daemon did not start";
    c.arrange(session);
    // A QCoro task starts running at the call, not when it is awaited, so the question is already
    // under way when meanwhile runs.
    auto choosing = chosenThrough(session.pickers, ChooserOperation::Folder);
    if (c.meanwhile) c.meanwhile(session);
    QFileDialog* dialog = waitForWidgetFileDialog();
    ASSERT_NE(dialog, nullptr);
    // The test reaches into the dialog for its buttons, which needs Qt's own widgets and not a
    // platform dialog.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // The folder is empty, so nothing in it can be selected and accepting answers the folder
    // itself.
    dialog->setDirectory(chosen);  // the user went into the folder
    pressWidgetFileDialogAccept(*dialog);
    EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList{chosen});
  }
}

TEST_F(ChooserFallbackTest, APortalThatFailedIsNotAskedAgain) {
  FallbackSession session;
  FakeFileChooserPortal& portal = session.startPortal();
  portal.script.failCall = true;
  // Both rounds use the same choosers: the first meets the failing call and falls back to the
  // widget dialog, the second has to open that dialog without calling the portal.
  for (int question = 0; question < 2; ++question) {
    auto choosing = chosenThrough(session.pickers, ChooserOperation::OpenFile);
    QFileDialog* dialog = waitForWidgetFileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList()) << "a cancelled widget dialog chooses nothing";
  }
  // The fake records a call before failing it, so one entry means that the first question arrived
  // and the second was never sent.
  EXPECT_EQ(portal.questions.size(), 1U);
}

TEST_F(ChooserFallbackTest, ChoosersGivenStayAndTheOthersAreTheSystems) {
  int folderPicks = 0;
  FilePickers given;
  // A coroutine lambda's captures live in the closure, not in the coroutine's frame, so the
  // FilePickers that holds the closure must outlive the task; filled does.
  given.pickFolder = [&folderPicks]() -> QCoro::Task<std::optional<QString>> {
    ++folderPicks;
    co_return QStringLiteral("/given");
  };
  const FilePickers filled = withSystemFilePickers(given);
  EXPECT_EQ(runUntilDone(filled.pickFolder()), std::optional<QString>(QStringLiteral("/given")));
  // Exactly one call shows that the given chooser was itself used, neither replaced nor wrapped in
  // a second question.
  EXPECT_EQ(folderPicks, 1);
  // Checks only that the gaps were filled; calling these would open real choosers.
  EXPECT_TRUE(filled.pickFiles && filled.pickFolderAt && filled.pickOpenFile && filled.pickSavePath);
}

// A request, and what the dialog made for it has to show: its mode, its filters as Qt writes them,
// and its title.
struct WidgetDialogCase {
  const char* name;
  FileChooserRequest request;
  QFileDialog::FileMode mode;
  QFileDialog::AcceptMode accept;
  QStringList nameFilters;
  QString title;
};

TEST_F(ChooserFallbackTest, EachKindOfQuestionSetsUpQtsOwnDialog) {
  using Kind = FileChooserRequest::Kind;
  // The filter a dialog has when none is set, read from a fresh dialog because Qt may translate
  // its text.
  const QString anyFile = QFileDialog().nameFilters().value(0);
  // The filter text joins the group's name with its suffixes as patterns: "images" with jpg, jpeg
  // and png gives "images (*.jpg *.jpeg *.png)". The folder case has no group and keeps Qt's
  // default.
  const std::vector<WidgetDialogCase> cases{
      {"folder",
       {Kind::Folder, {}, {}, {}},
       QFileDialog::Directory,
       QFileDialog::AcceptOpen,
       {anyFile},
       QStringLiteral("选择文件夹")},
      {"files",
       {Kind::OpenFiles, kPhotoTypes, {}, {}},
       QFileDialog::ExistingFiles,
       QFileDialog::AcceptOpen,
       {QStringLiteral("images (*.jpg *.jpeg *.png)")},
       QStringLiteral("选择文件")},
      {"one file",
       {Kind::OpenFile, kWorkbookTypes, {}, {}},
       QFileDialog::ExistingFile,
       QFileDialog::AcceptOpen,
       {QStringLiteral("Excel (*.xlsx)")},
       QStringLiteral("选择文件")},
      {"save",
       {Kind::SaveFile, kWorkbookTypes, QStringLiteral("名单"), {}},
       QFileDialog::AnyFile,
       QFileDialog::AcceptSave,
       {QStringLiteral("Excel (*.xlsx)")},
       QStringLiteral("保存文件")},
  };
  for (const WidgetDialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs the dialog directly, with neither a bus nor a parent window, so only its set-up is
    // tested.
    auto choosing = runWidgetFileDialog(nullptr, c.request);
    QFileDialog* dialog = waitForWidgetFileDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), c.mode);
    EXPECT_EQ(dialog->acceptMode(), c.accept);
    EXPECT_EQ(dialog->nameFilters(), c.nameFilters);
    EXPECT_EQ(dialog->windowTitle(), c.title);
    EXPECT_EQ(dialog->testOption(QFileDialog::ShowDirsOnly), c.request.kind == Kind::Folder);
    dialog->reject();
    EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList());
  }
}

TEST_F(ChooserFallbackTest, AFolderAskedForFromAPlaceOpensThere) {
  FallbackSession session;
  const QString start = folders.filePath(QStringLiteral("导出"));
  ASSERT_TRUE(QDir().mkpath(start));
  // Called on the pickers directly, since chosenThrough() has no operation that takes a starting
  // place.
  auto choosing = session.pickers.pickFolderAt(start);
  QFileDialog* dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QDir(dialog->directory()), QDir(start));
  dialog->reject();
  // A single-path chooser answers an optional, so a cancel is nullopt here and not an empty list.
  EXPECT_EQ(runUntilDone(std::move(choosing)), std::nullopt);
}

TEST_F(ChooserFallbackTest, ASaveTakesTheSuggestedNameWithTheGroupsSuffix) {
  // The suggested name comes without a suffix, and the xlsx of the type group is added on
  // accepting: 名单 becomes 名单.xlsx.
  auto choosing =
      runWidgetFileDialog(nullptr, {FileChooserRequest::Kind::SaveFile, kWorkbookTypes, QStringLiteral("名单"), {}});
  QFileDialog* dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  // Keeps the answer inside the temporary folder. No file of that name exists there, so Qt does
  // not stop to ask about overwriting.
  dialog->setDirectory(folders.path());
  pressWidgetFileDialogAccept(*dialog);
  EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList{folders.filePath(QStringLiteral("名单.xlsx"))});
}

TEST_F(ChooserFallbackTest, TheDialogEndsWithItsWindowWithoutAChoice) {
  // Held by pointer so that the test can destroy the window while the question is still open.
  auto window = std::make_unique<QWidget>();
  window->show();
  auto choosing = runWidgetFileDialog(window.get(), {FileChooserRequest::Kind::Folder, {}, {}, {}});
  QFileDialog* dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), window.get());
  // Qt deletes children with their parent, so the dialog goes too and the pointer to it must not
  // be used after this. Nobody accepts or rejects, yet the task still has to finish, with an empty
  // list.
  window.reset();
  EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList());
}

// The folder dialog as the user sees it, for review (the widget dialog is in the app's palette and, with
// Qt's translations loaded, in Chinese).
TEST_F(ChooserFallbackTest, TheFolderDialogIsPicturedForReview) {
  // Two subfolders, the number of rows waited for below.
  ASSERT_TRUE(QDir().mkpath(folders.filePath(QStringLiteral("照片/婚礼"))));
  ASSERT_TRUE(QDir().mkpath(folders.filePath(QStringLiteral("照片/毕业照"))));
  auto choosing = runWidgetFileDialog(nullptr, {FileChooserRequest::Kind::Folder, {}, {}, {}});
  QFileDialog* dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->setDirectory(folders.filePath(QStringLiteral("照片")));
  // The object name Qt gives the list inside its own dialog.
  const auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
  ASSERT_NE(list, nullptr);
  // Qt's file system model reads folders in the background, so a picture taken at once could show
  // an empty or half-filled list.
  EXPECT_TRUE(pumpUntil([&] { return list->model()->rowCount(list->rootIndex()) == 2; })) << "the folder's listing";
  // Outside the fixture's temporary folder, which is deleted with the test and would take the
  // picture along.
  const QString output =
      QString::fromStdString(vexilo::test_path("VEXILO_TEST_OUTPUT_DIR")) + QStringLiteral("/file_chooser");
  ASSERT_TRUE(QDir().mkpath(output));
  EXPECT_TRUE(dialog->grab().save(output + QStringLiteral("/widget_folder_dialog.png")));
  dialog->reject();
  EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList());
}

}  // namespace
}  // namespace file_chooser_test
