// The about dialog: the installed version from the settings store, the update check it starts, and the
// legal links when the help documents cannot be loaded.
#include <QPushButton>

#include "data/app_storage.h"
#include "page/shell/about_dialog.h"
#include "shell_dialog_fixture.h"
#include "utils/app_key_value_store.h"

namespace shell_test {
namespace {

class AboutDialogTest : public ShellDialogTest {
 protected:
  AboutUsDialog* open() {
    shown.emplace(showAboutDialog(window.get(), AboutDialogDeps{cloud(), [this] { ++checks; }}));
    return topView<AboutUsDialog>();
  }
  int checks = 0;
  std::optional<QCoro::Task<>> shown;
};

TEST_F(AboutDialogTest, ShowsTheInstalledVersionAndChecksForUpdatesWithoutClosing) {
  appStorage().write(QString::fromLatin1(app_storage_keys::kVersionName), QStringLiteral("1.8.3"));
  AboutUsDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->versionLabel()->text(), QStringLiteral("1.8.3"));
  EXPECT_TRUE(hasLabel(dialog, QStringLiteral("墨岚册-DErez")));
  click(dialog->checkUpdateButton());
  click(dialog->checkUpdateButton());
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(topView<AboutUsDialog>(), dialog);
  pressEscape(topDialog());
  EXPECT_EQ(topDialog(), nullptr);
}

// The help documents load once per process; this is the only test of the program that loads them.
TEST_F(AboutDialogTest, LinksWarnWhenTheHelpDocumentsCannotBeLoaded) {
  transport->answerFailure(QStringLiteral("/helper/docs"), QStringLiteral("9999"), QStringLiteral("网络连接失败"));
  AboutUsDialog* dialog = open();
  for (QPushButton* link : {dialog->agreementLink(), dialog->privacyLink()}) {
    link->click();
    settle();
  }
  const auto warning = std::pair{InfoBarSeverity::Warning, QStringLiteral("无法获取链接，请检查网络后重试")};
  EXPECT_EQ(infoBars(), (QList<std::pair<InfoBarSeverity, QString>>{warning, warning}));
  EXPECT_EQ(topView<AboutUsDialog>(), dialog);
  EXPECT_EQ(transport->requestsTo(QStringLiteral("/helper/docs")).size(), 1);
}

}  // namespace
}  // namespace shell_test
