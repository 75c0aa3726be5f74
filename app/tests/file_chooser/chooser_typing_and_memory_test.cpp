// What the user meets when a chooser opens: it opens where the last answer left them (the memory kept in a
// settings file, across a restart, for the portal's dialog too), and what they type while it opens is not
// lost to the window behind but lands in the dialog's name field, without the chooser accepting on its own.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

#include "file_chooser/fake_file_chooser_portal.h"
#include "file_chooser/file_chooser_test_support.h"
#include "file_chooser/private_session_bus.h"
#include "run_until_done.h"
#include "support/pump_until.h"
#include "utils/chooser_folder_memory.h"
#include "utils/system_file_chooser.h"

namespace file_chooser_test {
namespace {

using test_support::runUntilDone;

// Characters as the window system hands them to a window, which gives them to its focus widget.
void typeInto(QWindow* window, const QString& text) {
  for (const QChar character : text)
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(character), Qt::NoModifier);
}

QLineEdit* nameFieldOf(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// A session on a private bus without a portal, so the question goes to the widget dialog after a real
// round trip on the bus; choosers made on it keep their folder in `settingsFile`.
struct ChooserSession {
  PrivateSessionBus bus;
  QDBusConnection appSide = bus.connect(QStringLiteral("app"));
  QString settingsFile;

  FilePickers pickers() const {
    return fileChooserPickers(
        std::make_shared<SystemFileChooser>([app = appSide] { return app; }, chooserFolderMemoryIn(settingsFile)));
  }
};

// The app's window behind the chooser: a search field with the keyboard focus.
struct WindowBehind {
  QWidget window;
  QLineEdit* search = new QLineEdit(&window);

  WindowBehind() {
    (new QVBoxLayout(&window))->addWidget(search);
    window.resize(400, 120);
    window.show();
    window.activateWindow();
    search->setFocus();
  }
};

// Answers the dialog as the user does: Return in its window once the name field shows the path, else a
// cancel (Qt's own refusal of a folder that does not exist would wait in a message box).
void acceptWhenItReads(QFileDialog& dialog, const QString& path) {
  QLineEdit* field = nameFieldOf(dialog);
  ASSERT_NE(field, nullptr);
  if (field->text() != path) {
    dialog.reject();
    return;
  }
  QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
}

class ChooserTypingTest : public ::testing::Test {
 protected:
  void SetUp() override { session.settingsFile = folders.filePath(QStringLiteral("settings.ini")); }
  void TearDown() override {
    if (QFileDialog* left = shownWidgetFileDialog()) left->reject();
  }
  QTemporaryDir folders;
  ChooserSession session;
};

TEST_F(ChooserTypingTest, WhatIsTypedWhileTheChooserOpensLandsInItsNameFieldAndNothingIsAcceptedUnseen) {
  const QString chosen = folders.filePath(QStringLiteral("照片/婚礼 2024"));
  ASSERT_TRUE(QDir().mkpath(chosen));
  WindowBehind behind;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&behind.window));
  auto choosing = chosenThrough(session.pickers(), ChooserOperation::Folder);
  // The user types on at once: the first part, and a Return, before the chooser is on screen.
  const qsizetype cut = chosen.size() / 2;
  typeInto(behind.window.windowHandle(), chosen.left(cut));
  QTest::keyClick(behind.window.windowHandle(), Qt::Key_Return);
  QFileDialog* dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  // Then a few characters the window behind still receives, before the focus moves, and the rest in the chooser.
  typeInto(behind.window.windowHandle(), chosen.mid(cut, 3));
  typeInto(dialog->windowHandle(), chosen.mid(cut + 3));
  EXPECT_TRUE(dialog->isVisible()) << "a Return typed ahead accepts nothing the user has not seen";
  EXPECT_EQ(nameFieldOf(*dialog)->text(), chosen);
  EXPECT_EQ(behind.search->text(), QString()) << "nothing typed for the chooser lands behind it";
  acceptWhenItReads(*dialog, chosen);
  EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList{chosen});

  // Once the chooser is gone the window behind takes keys again.
  typeInto(behind.window.windowHandle(), QStringLiteral("ab"));
  EXPECT_EQ(behind.search->text(), QStringLiteral("ab"));
}

// Chooses `path` in the widget dialog by typing it, as the user does.
QStringList chooseByTyping(FilePickers pickers, ChooserOperation operation, const QString& path) {
  auto choosing = chosenThrough(std::move(pickers), operation);
  QFileDialog* dialog = waitForWidgetFileDialog();
  if (dialog == nullptr) return {QStringLiteral("no dialog")};
  typeInto(dialog->windowHandle(), path);
  acceptWhenItReads(*dialog, path);
  return runUntilDone(std::move(choosing));
}

// The folder the next chooser opens in, then left.
QString nextChooserFolder(FilePickers pickers, ChooserOperation operation) {
  auto choosing = chosenThrough(std::move(pickers), operation);
  QFileDialog* dialog = waitForWidgetFileDialog();
  if (dialog == nullptr) return QStringLiteral("no dialog");
  const QString folder = QDir(dialog->directory()).absolutePath();
  dialog->reject();
  runUntilDone(std::move(choosing));
  return folder;
}

TEST_F(ChooserTypingTest, TheNextChooserOpensWhereTheLastAnswerLeftTheUserAcrossARestart) {
  const QString shots = folders.filePath(QStringLiteral("拍摄/第一天"));
  const QString sheets = folders.filePath(QStringLiteral("名单"));
  ASSERT_TRUE(QDir().mkpath(shots));
  ASSERT_TRUE(QDir().mkpath(sheets));
  const QString workbook = sheets + QStringLiteral("/班级.xlsx");
  QFile file(workbook);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  ASSERT_EQ(chooseByTyping(session.pickers(), ChooserOperation::Folder, shots), QStringList{shots});
  EXPECT_EQ(nextChooserFolder(session.pickers(), ChooserOperation::Folder), shots) << "choosers made anew, as after a restart";
  EXPECT_EQ(nextChooserFolder(session.pickers(), ChooserOperation::Files), shots) << "every kind of question";
  EXPECT_EQ(nextChooserFolder(session.pickers(), ChooserOperation::Folder), shots) << "a cancel keeps the folder";

  ASSERT_EQ(chooseByTyping(session.pickers(), ChooserOperation::OpenFile, workbook), QStringList{workbook});
  EXPECT_EQ(nextChooserFolder(session.pickers(), ChooserOperation::Folder), sheets) << "a file's folder";

  auto placed = session.pickers().pickFolderAt(shots);
  QFileDialog* dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(QDir(dialog->directory()).absolutePath(), shots) << "a place the caller names comes first";
  dialog->reject();
  runUntilDone(std::move(placed));

  ASSERT_TRUE(QDir(sheets).removeRecursively());
  EXPECT_NE(nextChooserFolder(session.pickers(), ChooserOperation::Folder), sheets) << "a folder that is gone";
}

// A window just closed (a chooser the user left) stays the active one until the window system moves the
// activation, and its deletion follows: a chooser asked for meanwhile goes over the window the user is at,
// not into the closed one, and lives on after it.
TEST_F(ChooserTypingTest, AChooserAskedForAsAWindowClosesGoesOverTheWindowBehindAndLivesOn) {
  const QString chosen = folders.filePath(QStringLiteral("导出/第二次"));
  ASSERT_TRUE(QDir().mkpath(chosen));
  WindowBehind behind;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&behind.window));
  auto closing = std::make_unique<QDialog>(&behind.window);
  // Closed before the window system's word that it is active has come: the word comes late.
  closing->show();
  closing->hide();
  ASSERT_TRUE(test_support::pumpUntil([&] { return QApplication::activeWindow() == closing.get(); }))
      << "the case: the closed window is the active one";

  auto choosing = chosenThrough(session.pickers(), ChooserOperation::Folder);
  const QPointer<QFileDialog> dialog = waitForWidgetFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->parentWidget(), &behind.window);
  closing.reset();  // its deletion, which the closed window's owner does soon after
  ASSERT_FALSE(dialog.isNull()) << "the chooser went with the closed window";
  EXPECT_TRUE(dialog->isVisible());
  typeInto(dialog->windowHandle(), chosen);
  acceptWhenItReads(*dialog, chosen);
  EXPECT_EQ(runUntilDone(std::move(choosing)), QStringList{chosen});
}

TEST_F(ChooserTypingTest, ThePortalsDialogIsAskedToOpenAtTheLastFolderAndItsAnswerIsKept) {
  const QString first = folders.filePath(QStringLiteral("交付"));
  const QString second = folders.filePath(QStringLiteral("交付/精修"));
  ASSERT_TRUE(QDir().mkpath(second));
  FakeFileChooserPortal portal{session.bus.connect(QStringLiteral("portal"))};
  ASSERT_TRUE(portal.publish());
  portal.script.uris = {QUrl::fromLocalFile(first).toString()};
  EXPECT_EQ(runUntilDone(chosenThrough(session.pickers(), ChooserOperation::Folder)), QStringList{first});
  const QString photo = second + QStringLiteral("/a.jpg");
  portal.script.uris = {QUrl::fromLocalFile(photo).toString()};
  EXPECT_EQ(runUntilDone(chosenThrough(session.pickers(), ChooserOperation::Files)), QStringList{photo});
  runUntilDone(chosenThrough(session.pickers(), ChooserOperation::Folder));
  ASSERT_EQ(portal.questions.size(), 3U);
  const auto openedAt = [&](size_t question) {
    return portal.questions[question].options.value(QStringLiteral("current_folder")).toByteArray();
  };
  EXPECT_FALSE(portal.questions[0].options.contains(QStringLiteral("current_folder"))) << "nothing kept yet";
  EXPECT_EQ(openedAt(1), first.toUtf8() + '\0') << "the chosen folder, a NUL-terminated byte string";
  EXPECT_EQ(openedAt(2), second.toUtf8() + '\0') << "the folder of the chosen file";
}

}  // namespace
}  // namespace file_chooser_test
