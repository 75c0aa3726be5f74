// The AI image API settings dialog offscreen: validation, key memory across vendors and tabs, custom
// vendors opened, deleted and kept, the laozhang notice, and saving with the keys kept out of the
// settings file and the log.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "account/fake_credential_store.h"
#include "ai_image/ai_image_log_capture.h"
#include "ai_image/ai_image_test_presets.h"
#include "page/component/common/ai_image_api_settings_dialog.h"
#include "page/component/common/ai_image_size_constraint_dialog.h"
#include "page/component/common/dialog_route.h"
#include "pump_until.h"
#include "run_until_done.h"
#include "service/ai_image/ai_image_api_provider.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "service/ai_image/ai_inpaint_remote_config.h"
#include "utils/app_key_value_store.h"
#include "vexilo_test_paths.h"
#include "widgets_shared/recording_view_util.h"

namespace {

using test_support::runUntilDone;

// Taken from the known hosts instead of typed in, so the notice test keeps matching if that
// address changes.
const QString kLaozhang = AiImageKnownHosts::standard().laozhangBaseUrl;

// Each test gets its own directory, store and fake credentials, and open() wires a dialog to them.
// What the dialog does to the outside is recorded in view, questions, helpDocs and closedWith,
// which the tests read afterwards.
class AiImageSettingsDialogTest : public testing::Test {
 protected:
  // The order matters: the store needs a valid directory, and the storage is built on the opened
  // store and the credentials. The assertion ends the setup before anything is opened in a bad
  // directory.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    store = runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
    credentials = std::make_shared<FakeCredentialStore>(dir.filePath("credentials.json"));
    storage = std::make_unique<AiImageApiSettingsStorage>(*store, credentials);
  }

  // The dialog receives plain pointers to the fixture's storage and config and callbacks that hold
  // `this`, so it must be destroyed before the fixture. Tests ensure that by keeping it in a local
  // variable.
  std::unique_ptr<AiImageApiSettingsDialog> open(const AiImageApiSettings& settings, AiImageModelPreset first = kImage2) {
    AiImageApiSettingsDialogServices services{storage.get(), &config, view,
                                              [this](QWidget*, QString title, QString content) -> QCoro::Task<bool> {
                                                questions.append(title + "|" + content);
                                                // Read when the question is asked, not when the
                                                // dialog is opened, so a test may change the answer
                                                // after open().
                                                co_return confirmDeletion;
                                              },
                                              [this](QWidget*, QString docId) { helpDocs.append(docId); }};
    auto dialog = std::make_unique<AiImageApiSettingsDialog>(settings, first, std::move(services));
    QObject::connect(dialog.get(), &AiImageApiSettingsDialog::closeRequested, [this](bool saved) { closedWith = saved; });
    dialog->show();
    QCoreApplication::processEvents();
    return dialog;
  }
  // Chooses the combo entry whose text starts with `name` and lets the dialog rebuild.
  void choose(AiImageApiSettingsDialog& dialog, AiImageModelPreset preset, const QString& name) {
    // Matching by prefix lets "B" find the entry shown as "B 中转站". The first match wins, so a name
    // must not also begin an earlier entry. A failed assertion here leaves only this helper; the
    // calling test runs on.
    QComboBox* combo = dialog.vendorCombo(preset);
    const int index = combo->findText(name, Qt::MatchStartsWith);
    ASSERT_GE(index, 0) << name.toStdString();
    combo->setCurrentIndex(index);
    QCoreApplication::processEvents();
  }
  // As the user types: the text changes and the box reports an edit.
  void type(QLineEdit* box, const QString& text) {
    // setText() emits textChanged but not textEdited, which Qt keeps for changes made by the user,
    // so the second signal is sent by hand.
    box->setText(text);
    Q_EMIT box->textEdited(text);
  }
  QStringList barContents() const {
    QStringList contents;
    for (const InfoBarOptions& bar : view->bars) contents.append(bar.content);
    return contents;
  }
  // A file that cannot be opened reads as empty. A test that looks for the absence of a text must
  // first check that something was read.
  QByteArray settingsFile() const {
    QFile file(store->storeFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Members are destroyed in reverse order: the storage goes before the store it refers to, and
  // the directory goes last, after everything that keeps files in it.
  QTemporaryDir dir;
  std::unique_ptr<AppKeyValueStore> store;
  std::shared_ptr<FakeCredentialStore> credentials;
  std::unique_ptr<AiImageApiSettingsStorage> storage;
  AiInpaintRemoteConfig config;
  std::shared_ptr<RecordingViewUtil> view = std::make_shared<RecordingViewUtil>();
  QStringList questions;
  QStringList helpDocs;
  bool confirmDeletion = true;
  // Three states: empty while the dialog has not asked to close, false after cancelling, true
  // after saving.
  std::optional<bool> closedWith;
};

TEST_F(AiImageSettingsDialogTest, SavingWithNoPresetConfiguredKeepsTheDialogOpen) {
  auto dialog = open({});
  EXPECT_TRUE(dialog->tab(kImage2)->text().contains("未配置"));
  EXPECT_TRUE(dialog->tab(kNano)->text().contains("未配置"));
  // An empty stored base URL opens with the default vendor and its network notice.
  EXPECT_EQ(dialog->chosenVendor(kImage2).vendor, "OpenAI");
  EXPECT_TRUE(dialog->officialNotice(kImage2)->isVisibleTo(dialog.get()));
  EXPECT_EQ(dialog->officialNotice(kImage2)->text(), AiInpaintRemoteConfig::officialNetworkHint(dialog->chosenVendor(kImage2)));
  runUntilDone(dialog->save());
  EXPECT_EQ(barContents(), QStringList{"请至少为一个模型填写令牌"});
  EXPECT_EQ(view->bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(closedWith, std::nullopt);
  // The refused save must not leave even an empty settings entry behind.
  EXPECT_FALSE(store->read(kAiImageApiSettingsKey));
  Q_EMIT dialog->helpLink()->linkActivated("help");
  // value(0) yields an empty string if no document was opened, so a failure shows up as a mismatch
  // and not as an access past the end of the list.
  EXPECT_EQ(helpDocs.value(0), "0010");
}

// "取消" and "保存" stand as high as their 40-high action boxes, side by side, their words whole.
TEST_F(AiImageSettingsDialogTest, TheActionButtonsFillTheirBoxes) {
  auto dialog = open({});
  QPushButton* cancel = dialog->cancelButton();
  QPushButton* save = dialog->saveButton();
  for (QPushButton* button : {cancel, save}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->height(), 40);
    // The button must be at least as wide as its text in its own font, or the word would be cut
    // off.
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()));
  }
  EXPECT_EQ(cancel->text(), "取消");
  EXPECT_EQ(save->text(), "保存");
  // Positions are mapped into the dialog because x() counts from a widget's own parent, and the
  // two buttons need not share one. The right edge of cancel must lie left of the left edge of
  // save.
  EXPECT_LT(cancel->mapTo(dialog.get(), QPoint()).x() + cancel->width(), save->mapTo(dialog.get(), QPoint()).x());
}

TEST_F(AiImageSettingsDialogTest, CustomVendorValidationNamesThePresetAndTheProblem) {
  auto dialog = open({});
  choose(*dialog, kImage2, "自定义服务商...");
  ASSERT_TRUE(dialog->customFieldsShown(kImage2));
  // Name and key are filled in first, so that the base URL is the only thing left to complain
  // about.
  type(dialog->nameBox(kImage2), "我的中转");
  type(dialog->keyBox(kImage2), "sk-1");
  const struct {
    const char* baseUrl;
    const char* message;
  } cases[] = {{"", "GPT Image 2：请填写 Base URL"},
               {"ftp://relay/v1", "GPT Image 2：Base URL 需以 http:// 或 https:// 开头"},
               {"HTTPS://relay/v1", "GPT Image 2：Base URL 需以 http:// 或 https:// 开头"}};
  for (const auto& c : cases) {
    // The recorded bars pile up over the life of the view, so they are cleared before each save to
    // compare one message alone.
    view->bars.clear();
    type(dialog->baseUrlBox(kImage2), c.baseUrl);
    runUntilDone(dialog->save());
    EXPECT_EQ(barContents(), QStringList{QString::fromUtf8(c.message)}) << c.baseUrl;
    EXPECT_EQ(closedWith, std::nullopt);
    // A refused save must not cost the user the key already typed.
    EXPECT_EQ(dialog->keyBox(kImage2)->text(), "sk-1");
  }
  view->bars.clear();
  dialog->nameBox(kImage2)->clear();
  runUntilDone(dialog->save());
  EXPECT_EQ(barContents(), QStringList{"GPT Image 2：请填写服务商名称"});
}

TEST_F(AiImageSettingsDialogTest, EmptyCustomFieldsSkipValidationAndTheOtherPresetSaves) {
  auto dialog = open({});
  // The custom fields are open but left blank. This counts as a preset not in use, not as a faulty
  // one, so it must not block saving the key of the other preset.
  choose(*dialog, kImage2, "自定义服务商...");
  dialog->switchModel(kNano);
  type(dialog->keyBox(kNano), "sk-nano");
  runUntilDone(dialog->save());
  EXPECT_TRUE(view->bars.empty());
  EXPECT_EQ(closedWith, true);
  EXPECT_EQ(runUntilDone(storage->load()).connectionFor(kNano).apiKey, "sk-nano");
}

TEST_F(AiImageSettingsDialogTest, KeysAreRememberedPerVendorAcrossVendorAndTabSwitches) {
  // Three vendors are needed: A and B each get a key, while C stays unused and shows that an
  // unknown vendor starts with an empty box instead of the previous vendor's key.
  config.apply({{"ai_inpait_vendors", R"({"image2": [{"vendor": "A", "baseUrl": "https://a/v1", "isOfficial": true},
                                                     {"vendor": "B", "baseUrl": "https://b/v1"},
                                                     {"vendor": "C", "baseUrl": "https://c/v1"}]})"}});
  auto dialog = open({});
  EXPECT_EQ(dialog->chosenVendor(kImage2).vendor, "A");
  type(dialog->keyBox(kImage2), "key-a");
  choose(*dialog, kImage2, "B");
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "");
  // B has no isOfficial flag, and its entry carries the suffix for relays after the bare vendor
  // name.
  EXPECT_EQ(dialog->vendorCombo(kImage2)->currentText(), "B 中转站");
  type(dialog->keyBox(kImage2), "key-b");
  choose(*dialog, kImage2, "A");
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "key-a");
  choose(*dialog, kImage2, "C");
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "");  // a vendor never used
  choose(*dialog, kImage2, "B");
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "key-b");
  // The tab's tag follows the working connection, taken from the box when the tab changes.
  dialog->switchModel(kNano);
  EXPECT_FALSE(dialog->tab(kImage2)->text().contains("未配置"));
  // The key goes into the box first and the tab changes afterwards; the switch back is what brings
  // the tag on this tab up to date, as checked at the end.
  type(dialog->keyBox(kNano), "key-nano");
  dialog->switchModel(kImage2);
  // Coming back must restore the vendor as well as its key: B was chosen when the tab was left,
  // not the default A.
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "key-b");
  EXPECT_EQ(dialog->chosenVendor(kImage2).vendor, "B");
  EXPECT_EQ(dialog->keyBox(kNano)->text(), "key-nano");
  EXPECT_FALSE(dialog->tab(kNano)->text().contains("未配置"));
}

TEST_F(AiImageSettingsDialogTest, StoredUrlMatchingNothingOpensAsAListedCustomVendor) {
  AiImageApiSettings settings;
  // The address is in no vendor list and the name is empty, so the dialog has to supply a name
  // itself. Without an entry of its own the stored connection could be neither shown nor deleted.
  settings.setConnection(kImage2, {"https://unknown.example/v1", "sk-u", ""});
  auto dialog = open(settings);
  EXPECT_TRUE(dialog->customFieldsShown(kImage2));
  EXPECT_EQ(dialog->nameBox(kImage2)->text(), "自定义");
  EXPECT_EQ(dialog->baseUrlBox(kImage2)->text(), "https://unknown.example/v1");
  EXPECT_EQ(dialog->vendorCombo(kImage2)->currentText(), "自定义 中转站");
  EXPECT_EQ(dialog->customVendors(kImage2).size(), 1);
  EXPECT_TRUE(dialog->deleteButton(kImage2)->isVisibleTo(dialog.get()));
  EXPECT_EQ(dialog->deleteButton(kImage2)->toolTip(), "删除此服务商");
}

TEST_F(AiImageSettingsDialogTest, DeletingThenCancellingKeepsTheStoredVendorAndKey) {
  AiImageApiSettings settings;
  settings.setConnection(kImage2, {"https://relay.example/v1", "sk-relay", "Relay"});
  settings.setCustomVendorsFor(kImage2, {{"Relay", "https://relay.example/v1", false, true}});
  settings.setVendorApiKeysFor(kImage2, {{"https://relay.example/v1", "sk-relay"}});
  // The vendor is saved first and the dialog opened from what was loaded, so that cancelling has a
  // stored state to leave alone.
  ASSERT_TRUE(runUntilDone(storage->save(settings)));
  auto dialog = open(runUntilDone(storage->load()));
  ASSERT_TRUE(dialog->customFieldsShown(kImage2));
  // Deleting changes the dialog's working copy: the choice falls back to the default vendor, and
  // the key of the deleted one must not stay in the box.
  runUntilDone(dialog->deleteActiveCustomVendor());
  EXPECT_EQ(questions, QStringList{"删除服务商|确定删除「Relay」？"});
  EXPECT_FALSE(dialog->customFieldsShown(kImage2));
  EXPECT_TRUE(dialog->customVendors(kImage2).isEmpty());
  EXPECT_EQ(dialog->chosenVendor(kImage2).vendor, "OpenAI");
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "");
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  EXPECT_EQ(closedWith, false);
  // Loaded afresh from the storage, since the dialog's own lists no longer hold the vendor.
  // Writing to the storage at deletion time, before saving, would break these checks.
  const AiImageApiSettings stored = runUntilDone(storage->load());
  EXPECT_EQ(stored.customVendorsFor(kImage2).size(), 1);
  EXPECT_EQ(stored.connectionFor(kImage2).apiKey, "sk-relay");
}

TEST_F(AiImageSettingsDialogTest, RefusedDeletionChangesNothing) {
  AiImageApiSettings settings;
  settings.setConnection(kImage2, {"https://relay.example/v1", "sk-relay", "Relay"});
  auto dialog = open(settings);
  // Set after opening, which works because the callback looks at the flag at the moment of the
  // question.
  confirmDeletion = false;
  runUntilDone(dialog->deleteActiveCustomVendor());
  EXPECT_TRUE(dialog->customFieldsShown(kImage2));
  EXPECT_EQ(dialog->customVendors(kImage2).size(), 1);
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "sk-relay");
}

TEST_F(AiImageSettingsDialogTest, LaozhangNoticeShowsOnlyOnTheImage2Tab) {
  const QString list = QString(R"([{"vendor": "老张", "baseUrl": "%1"}])").arg(kLaozhang);
  // arg() replaces every occurrence of the lowest-numbered marker, so one call puts the same list
  // under both presets.
  config.apply({{"ai_inpait_vendors", QString(R"({"image2": %1, "nanoBanana": %1})").arg(list)}});
  AiImageApiSettings settings;
  // Both presets use the same address, which leaves the preset as the only difference between the
  // notice shown and the notice hidden.
  for (const AiImageModelPreset preset : kAiImageModelPresets) settings.setConnection(preset, {kLaozhang, "", ""});
  auto dialog = open(settings);
  EXPECT_TRUE(dialog->laozhangNotice(kImage2)->isVisibleTo(dialog.get()));
  // The tab is switched before looking. Otherwise a hidden notice could simply mean that its tab
  // was not the open one.
  dialog->switchModel(kNano);
  EXPECT_FALSE(dialog->laozhangNotice(kNano)->isVisibleTo(dialog.get()));
  EXPECT_FALSE(dialog->officialNotice(kNano)->isVisibleTo(dialog.get()));
}

TEST_F(AiImageSettingsDialogTest, SaveKeepsTheKeyOutOfTheFileAndTheLogAndASecondProcessFindsIt) {
  // The capture starts before the dialog exists, so that messages logged while it opens are
  // searched for the key as well.
  AiImageLogCapture log;
  auto dialog = open({});
  type(dialog->keyBox(kImage2), "sk-live-42");
  QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
  // The click only starts the save, which runs as a coroutine, so events are pumped until the
  // dialog asks to close.
  ASSERT_TRUE(test_support::pumpUntil([&] { return closedWith.has_value(); }));
  EXPECT_EQ(closedWith, true);
  // Guards the next line: settingsFile() gives empty bytes when the file cannot be read, and those
  // would never contain the key.
  EXPECT_FALSE(settingsFile().isEmpty());
  EXPECT_FALSE(settingsFile().contains("sk-live-42"));
  EXPECT_FALSE(log.texts().join('\n').contains("sk-live-42"));

  QProcess reader;
  // The reader gets the directory, the store name and the credentials file, and shares no memory
  // with this process. As the settings file lacks the key, finding it shows that the key was
  // persisted with the credentials.
  reader.start(QString::fromStdString(vexilo::test_path("VEXILO_AI_IMAGE_SETTINGS_READER")),
               {dir.path(), "settings", dir.filePath("credentials.json")});
  // -1 waits without a time limit. The exit code and the output are read only once the process has
  // ended.
  ASSERT_TRUE(reader.waitForFinished(-1));
  EXPECT_EQ(reader.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), "image2=sk-live-42\nnanoBanana=\n");
}

TEST_F(AiImageSettingsDialogTest, FailedCredentialWriteShowsTheReasonAndKeepsTheInput) {
  auto dialog = open({});
  type(dialog->keyBox(kImage2), "sk-denied");
  // Set after typing and just before the save, so that it is the write of the key that fails.
  credentials->failWith(CredentialStoreError::Kind::AccessDenied);
  runUntilDone(dialog->save());
  // An assertion that stops the test, because the following lines access bars[0].
  ASSERT_EQ(view->bars.size(), 1u);
  EXPECT_TRUE(view->bars[0].content.startsWith("保存失败："));
  // The message passes on the reason of the failure, but that reason must not quote the key.
  EXPECT_FALSE(view->bars[0].content.contains("sk-denied"));
  EXPECT_EQ(view->bars[0].severity, InfoBarSeverity::Error);
  EXPECT_EQ(closedWith, std::nullopt);
  EXPECT_EQ(dialog->keyBox(kImage2)->text(), "sk-denied");
}

TEST_F(AiImageSettingsDialogTest, UnreachableCredentialStoreSavesForThisRunAndSaysSo) {
  auto dialog = open({});
  type(dialog->keyBox(kImage2), "sk-memory");
  // Unlike a denied access, a missing backend does not stop the save: the dialog closes as saved,
  // and the bar tells the user that the key will not outlast this run.
  credentials->failWith(CredentialStoreError::Kind::NoBackend);
  runUntilDone(dialog->save());
  EXPECT_EQ(closedWith, true);
  EXPECT_EQ(barContents(), QStringList{"系统凭据存储不可用，令牌仅在本次运行期间保留"});
  // The same storage object is asked while the credentials still fail, so the key comes from what
  // it holds in memory. A newly built storage would not have it.
  EXPECT_EQ(runUntilDone(storage->load()).connectionFor(kImage2).apiKey, "sk-memory");
}

}  // namespace

namespace {

TEST(AiImageSizeConstraintDialogTest, ShowsTheTextOverTheContextAndNothingWithoutOne) {
  // Without a widget to show the dialog over, the task must be finished at once; a caller awaiting
  // it would otherwise hang with nothing to click.
  QCoro::Task<> nowhere = showAiImageSizeConstraintDialog(nullptr, "选区尺寸不符合要求，请调整框选后再试。");
  EXPECT_TRUE(nowhere.isReady());
  QWidget window;
  window.resize(800, 600);
  window.show();
  // The task runs up to its first wait before the call returns, so the route can be looked up in
  // the window straight away. It is kept in a variable to check its state before and after the
  // click.
  QCoro::Task<> shown = showAiImageSizeConstraintDialog(&window, "框选区域太小了，请扩大选区后再试。");
  auto* route = window.findChild<DialogRoute*>();
  ASSERT_NE(route, nullptr);
  auto* view = qobject_cast<ContentDialog*>(route->content());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->title(), "尺寸不符合要求");
  QStringList texts;
  // The texts of the labels are joined and searched, so the check does not depend on which label
  // holds the message.
  for (const QLabel* label : view->findChildren<QLabel*>()) texts.append(label->text());
  EXPECT_TRUE(texts.join('|').contains("框选区域太小了，请扩大选区后再试。")) << texts.join('|').toStdString();
  EXPECT_FALSE(shown.isReady());
  QTest::mouseClick(view->findChild<QPushButton*>(), Qt::LeftButton);
  // Ready right after the click, without pumping events in between: closing completes the task
  // within the click itself.
  EXPECT_TRUE(shown.isReady());
}

}  // namespace
