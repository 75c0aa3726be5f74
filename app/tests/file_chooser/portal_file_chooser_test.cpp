// The choosers through the desktop portal, against a stand-in portal on a private bus: what each question
// asks, the answers (chosen, cancelled, ended otherwise), Chinese paths, and a caller that keeps its text
// when the user cancels. No widget dialog opens while the portal answers.
#include <QDBusArgument>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

#include "file_chooser/fake_file_chooser_portal.h"
#include "file_chooser/file_chooser_test_support.h"
#include "file_chooser/private_session_bus.h"
#include "face_cluster/page/component/fc_folder_field.h"
#include "run_until_done.h"
#include "support/pump_until.h"
#include "utils/portal_file_chooser_wire.h"
#include "utils/system_file_chooser.h"

namespace file_chooser_test {
namespace {

using test_support::pumpUntil;
using test_support::runUntilDone;

// The filter list of a question and the D-Bus signature it travelled in.
struct SentFilters {
  // Read before the filters are taken out, as extraction moves the argument on.
  QString signature;
  PortalFilters filters;
};

SentFilters sentFilters(const QVariantMap& options) {
  // QtDBus leaves a nested compound value undecoded as a QDBusArgument, so the filters have to be
  // streamed out by hand.
  const QDBusArgument argument = options.value(QStringLiteral("filters")).value<QDBusArgument>();
  SentFilters sent{argument.currentSignature(), {}};
  argument >> sent.filters;
  return sent;
}

class PortalChooserTest : public ::testing::Test {
 protected:
  // The portal must own its name before the first question, or the choosers would find a bus
  // without a portal. A fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_FALSE(bus.address().isEmpty()) << "the private dbus-daemon did not start";
    ASSERT_TRUE(portal.publish());
  }

  // The answer of one question; the portal put it, not the widget dialog.
  QStringList ask(ChooserOperation operation) {
    // Waits for whichever comes first, an answer or a widget dialog. Waiting for the answer alone
    // would hang on a dialog that nobody closes.
    auto choosing = chosenThrough(pickers, operation);
    if (!pumpUntil([&] { return choosing.isReady() || shownWidgetFileDialog() != nullptr; })) return {};
    if (QFileDialog* dialog = shownWidgetFileDialog()) {
      ADD_FAILURE() << "the widget dialog opened although the portal answers";
      // Closing the dialog lets the task finish, so the test goes on to report its other
      // expectations.
      dialog->reject();
    }
    return runUntilDone(std::move(choosing));
  }
  // Needs at least one recorded question. The reference points into the vector and holds only
  // until another question is added.
  const FakeFileChooserPortal::Question& onlyQuestion() {
    EXPECT_EQ(portal.questions.size(), 1U);
    return portal.questions.back();
  }

  // Members are initialised in this order: the bus first, then the two connections made on it,
  // then the choosers, which copy appSide.
  PrivateSessionBus bus;
  QDBusConnection appSide = bus.connect(QStringLiteral("app"));
  FakeFileChooserPortal portal{bus.connect(QStringLiteral("portal"))};
  FilePickers pickers = fileChooserPickers(std::make_shared<SystemFileChooser>([app = appSide] { return app; }));
};

TEST_F(PortalChooserTest, AFolderIsAskedForAsADirectoryAndComesBackAsALocalPath) {
  // The answer is a URI with percent-encoded UTF-8, so the expected path shows both the Chinese
  // characters and the space (%20) decoded.
  portal.script.uris = {QStringLiteral("file:///home/u/%E5%BC%A0%E4%B8%89/%E7%85%A7%E7%89%87%202024")};
  EXPECT_EQ(ask(ChooserOperation::Folder), QStringList{QStringLiteral("/home/u/张三/照片 2024")});

  const FakeFileChooserPortal::Question& question = onlyQuestion();
  EXPECT_EQ(question.method, QStringLiteral("OpenFile"));
  EXPECT_EQ(question.title, QStringLiteral("选择文件夹"));
  // A folder is asked for through OpenFile with this option, as the portal interface has no method
  // for folders.
  EXPECT_EQ(question.options.value(QStringLiteral("directory")), QVariant(true));
  EXPECT_EQ(question.options.value(QStringLiteral("modal")), QVariant(true));
  // Options that do not apply are left out altogether, not sent as false.
  EXPECT_FALSE(question.options.contains(QStringLiteral("multiple")));
  EXPECT_FALSE(question.options.contains(QStringLiteral("filters")));
}

TEST_F(PortalChooserTest, AFolderAskedForFromAPlaceOpensThereAndOthersOpenWhereThePortalLikes) {
  portal.script.uris = {QStringLiteral("file:///home/u/a")};
  auto choosing = pickers.pickFolderAt(QStringLiteral("/home/u/导出"));
  // Without a widget dialog watched for, as ask() does, a fallback would show up here as a wait
  // that runs out.
  ASSERT_TRUE(pumpUntil([&] { return choosing.isReady(); }));
  EXPECT_EQ(runUntilDone(std::move(choosing)), std::optional<QString>(QStringLiteral("/home/u/a")));
  const QVariant folder = onlyQuestion().options.value(QStringLiteral("current_folder"));
  // The terminator is part of the value: the bytes of the path in UTF-8 and one zero byte after
  // them.
  EXPECT_EQ(folder.toByteArray(), QStringLiteral("/home/u/导出").toUtf8() + '\0') << "a NUL-terminated byte string";
  EXPECT_EQ(onlyQuestion().options.value(QStringLiteral("directory")), QVariant(true));

  // These choosers are made without a folder memory, so the folder answered just before must not
  // turn up as the starting place of this question.
  ask(ChooserOperation::Folder);
  ASSERT_EQ(portal.questions.size(), 2U);
  EXPECT_FALSE(portal.questions.back().options.contains(QStringLiteral("current_folder")));
}

TEST_F(PortalChooserTest, SeveralFilesAreAskedForWithTheirFilterAndComeBackInTheirOrder) {
  // The answer is held back so that the test can look at the task while the question is open.
  portal.script.answerAtOnce = false;
  // 乙 comes before 甲 and one suffix is in capitals, so sorting the answer or changing its case
  // would be noticed.
  portal.script.uris = {QStringLiteral("file:///p/%E4%B9%99.jpg"), QStringLiteral("file:///p/%E7%94%B2.PNG")};
  auto choosing = chosenThrough(pickers, ChooserOperation::Files);
  ASSERT_TRUE(pumpUntil([&] { return !portal.questions.empty(); }));
  EXPECT_FALSE(choosing.isReady()) << "nothing is chosen before the portal answers";
  portal.answerLast();
  EXPECT_EQ(runUntilDone(std::move(choosing)), (QStringList{QStringLiteral("/p/乙.jpg"), QStringLiteral("/p/甲.PNG")}));

  const FakeFileChooserPortal::Question& question = onlyQuestion();
  EXPECT_EQ(question.method, QStringLiteral("OpenFile"));
  EXPECT_EQ(question.title, QStringLiteral("选择文件"));
  EXPECT_EQ(question.options.value(QStringLiteral("multiple")), QVariant(true));
  EXPECT_FALSE(question.options.contains(QStringLiteral("directory")));
  const SentFilters sent = sentFilters(question.options);
  // An array of filters, each a name with an array of rules, and each rule a number with a string.
  // A portal rejects options of another type, so the signature is checked apart from the content.
  EXPECT_EQ(sent.signature, QStringLiteral("a(sa(us))"));
  EXPECT_EQ(sent.filters, portalFilters(kPhotoTypes));
  ASSERT_EQ(sent.filters.size(), 1);
  // One rule for each suffix of the group: jpg, jpeg and png.
  EXPECT_EQ(sent.filters.front().rules.size(), 3);
}

TEST_F(PortalChooserTest, OneFileToOpenIsAskedForWithoutSeveral) {
  portal.script.uris = {QStringLiteral("file:///d/%E5%90%8D%E5%8D%95.xlsx")};
  EXPECT_EQ(ask(ChooserOperation::OpenFile), QStringList{QStringLiteral("/d/名单.xlsx")});
  const FakeFileChooserPortal::Question& question = onlyQuestion();
  EXPECT_EQ(question.method, QStringLiteral("OpenFile"));
  // Leaving the option out is what asks for a single file.
  EXPECT_FALSE(question.options.contains(QStringLiteral("multiple")));
  EXPECT_EQ(sentFilters(question.options).filters, portalFilters(kWorkbookTypes));
}

TEST_F(PortalChooserTest, ASaveOffersTheSuggestedNameAndComesBackWithTheChosenPath) {
  portal.script.uris = {QStringLiteral("file:///out/%E5%8D%8F%E5%8A%A9%E5%91%BD%E5%90%8D.xlsx")};
  EXPECT_EQ(ask(ChooserOperation::SaveFile), QStringList{QStringLiteral("/out/协助命名.xlsx")});
  const FakeFileChooserPortal::Question& question = onlyQuestion();
  EXPECT_EQ(question.method, QStringLiteral("SaveFile"));
  EXPECT_EQ(question.title, QStringLiteral("保存文件"));
  // The name goes out as suggested, with its suffix, and separately from any folder.
  EXPECT_EQ(question.options.value(QStringLiteral("current_name")), QVariant(QStringLiteral("名单.xlsx")));
  EXPECT_EQ(sentFilters(question.options).filters, portalFilters(kWorkbookTypes));
}

TEST_F(PortalChooserTest, ACancelOrAnotherEndChoosesNothing) {
  const std::vector<ChooserOperation> operations{ChooserOperation::Folder, ChooserOperation::Files,
                                                 ChooserOperation::OpenFile, ChooserOperation::SaveFile};
  // The URIs are there to show that they are not taken when the answer is not "chosen".
  portal.script.uris = {QStringLiteral("file:///never")};
  // The script's two other outcomes, cancelled (1) and ended otherwise (2), have to look the same
  // to the caller.
  for (const uint response : {1U, 2U}) {
    for (const ChooserOperation operation : operations) {
      SCOPED_TRACE(testing::Message() << "response " << response << ", operation " << static_cast<int>(operation));
      portal.script.response = response;
      EXPECT_EQ(ask(operation), QStringList());
    }
  }
  // An empty list alone does not prove that the portal was asked, so the questions are counted:
  // two responses times four operations.
  EXPECT_EQ(portal.questions.size(), 8U) << "each question went to the portal";
}

TEST_F(PortalChooserTest, TheQuestionGoesOverTheActiveWindow) {
  QWidget window;
  window.show();
  // Set directly, so the test does not depend on when the window system would activate the window.
  QApplication::setActiveWindow(&window);
  ASSERT_EQ(QApplication::activeWindow(), &window);
  // Only the question matters here, so a cancel is answer enough.
  portal.script.response = 1;
  ask(ChooserOperation::Folder);
  // The expected handle is worked out for the platform the test runs on, so the check holds on
  // each of them; on xcb the prefix is also compared with a literal, independent of that helper.
  EXPECT_EQ(onlyQuestion().parentWindow, portalParentWindow(QGuiApplication::platformName(), window.internalWinId()));
  if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
    EXPECT_TRUE(onlyQuestion().parentWindow.startsWith(QStringLiteral("x11:")));
  }
}

TEST_F(PortalChooserTest, AFolderFieldTakesThePortalsFolderAndKeepsItsTextOnACancel) {
  // The field receives just the folder chooser, the one question it puts.
  FcFolderField field(pickers.pickFolder);
  // Text for a cancel to lose, if browse() took the empty answer as a folder.
  field.field()->setText(QStringLiteral("/typed"));

  portal.script.response = 1;
  portal.script.uris = {QStringLiteral("file:///never")};
  runUntilDone(field.browse());
  EXPECT_EQ(field.folder(), QStringLiteral("/typed")) << "a cancel changes nothing";

  // The script stays as it was set from one question to the next, so the cancel has to be undone.
  portal.script.response = 0;
  portal.script.uris = {QStringLiteral("file:///%E5%A4%B4%E5%83%8F")};
  runUntilDone(field.browse());
  EXPECT_EQ(field.folder(), QStringLiteral("/头像"));
}

}  // namespace
}  // namespace file_chooser_test
