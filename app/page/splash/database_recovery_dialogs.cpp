/*
 * Builds the recovery dialogs and turns the way they close into a typed answer. Each make function
 * assembles a ContentDialog from the small helpers above it, and its buttons finish the dialog
 * with an int for a choice or a bool for a confirmation. The show functions await that result and
 * convert it back with choiceOf or confirmed, so closing without an answer becomes nullopt or
 * false. Nothing here touches the database: wiping, restoring and retrying are left to the caller,
 * which acts on the answer.
 */
#include "page/splash/database_recovery_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/database_exceptions.h"
#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"

namespace names = database_dialog_names;

namespace {

// Also fixes the place of the quit button in addQuitButton, so both follow a change of this value.
constexpr int kMaxWidth = 560;
constexpr char kDefaultOfficialSite[] = "https://vexilo-ai.invalid";

// The two advice texts must match the buttons of makeDatabaseIncompatibleDialog: this one names
// the restore option, which is offered only when a backup was found.
const QString kAdviceWithBackup = QStringLiteral(
    "• 推荐：升级到新版本，可保留全部本地数据；\n• 可选：恢复升级前备份，在当前版本继续使用旧数据；\n• 不推荐：清空全部数据后从零开始。");
const QString kAdviceWithoutBackup = QStringLiteral(
    "• 推荐：升级到新版本，可保留全部本地数据；\n• 不推荐：清空数据后继续使用当前版本，所有项目与处理记录将永久丢失，且不可恢复。");
const QString kReadonlyAdvice = QStringLiteral(
    "• 推荐：在文件管理器中打开上述路径，确认文件已在本机（不在网络或可移动磁盘上），并检查读写权限后点击「重试」；\n"
    "• 不推荐：清空数据后从零开始，所有项目与处理记录将永久丢失。");
// The prompt and the button texts spell this word out themselves, so a change here must be
// repeated in the prompt of the wipe confirmation, or users would be told to type the wrong word.
const QString kWipeWord = QStringLiteral("清空数据");

QLabel* addText(QVBoxLayout* layout, const QString& text, const QString& style = {}, const char* objectName = nullptr) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  // The texts include exception summaries, which must appear literally even if they contain
  // something like a tag.
  label->setTextFormat(Qt::PlainText);
  if (!style.isEmpty()) label->setStyleSheet(style);
  if (objectName != nullptr) label->setObjectName(QString::fromLatin1(objectName));
  layout->addWidget(label);
  return label;
}

// A framed box with a bold first line and a text below it.
QFrame* addBox(QVBoxLayout* layout, const QString& heading, const QString& text, const QString& frameStyle,
               const char* textName = nullptr) {
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("recoveryBox"));
  // The id selector limits the frame to the box itself; frameStyle must end in a semicolon because
  // the radius follows it directly.
  box->setStyleSheet(QStringLiteral("#recoveryBox { %1 border-radius: 6px; }").arg(frameStyle));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(12, 12, 12, 12);
  // The restore confirmation passes an empty heading and gets a box with the text alone.
  if (!heading.isEmpty()) addText(boxLayout, heading, QStringLiteral("font-weight: 600;"));
  addText(boxLayout, text, {}, textName);
  layout->addWidget(box);
  return box;
}

std::unique_ptr<QWidget> bodyWith(const std::function<void(QVBoxLayout*)>& fill) {
  auto body = std::make_unique<QWidget>();
  auto* layout = new QVBoxLayout(body.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // The callback runs before this function returns, so callers may capture their locals by
  // reference and use what it has set right afterwards.
  fill(layout);
  return body;
}

QPushButton* addAction(ContentDialog& dialog, const QString& text, const char* objectName, bool primary,
                       const QString& style = {}) {
  auto button = std::make_unique<QPushButton>(text);
  QPushButton* raw = button.get();
  raw->setObjectName(QString::fromLatin1(primary ? app_style_names::kFilledButton : app_style_names::kPlainButton));
  // The object name is already taken by the style name that selects the button's look, so the
  // button's own identifier from database_dialog_names goes into the accessible name.
  raw->setAccessibleName(QString::fromLatin1(objectName));
  if (!style.isEmpty()) raw->setStyleSheet(style);
  // The dialog takes over the button here; the returned pointer stays usable for connecting its
  // click but must not be deleted.
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

// Closes the dialog holding `button` with `answer`.
void answerOnClick(QPushButton* button, QVariant answer) {
  // The button is also the connection's context, so the connection ends with it. The answer is
  // copied into the lambda and has to be of the type the show function reads back: an int for
  // choiceOf, a bool for confirmed.
  QObject::connect(button, &QPushButton::clicked, button, [button, answer] { DialogRoute::finishOf(button, answer); });
}

std::unique_ptr<ContentDialog> newDialog(const QString& title) {
  auto dialog = std::make_unique<ContentDialog>();
  dialog->setTitle(title);
  dialog->setBounds(kMaxWidth, std::nullopt);
  return dialog;
}

// The half-transparent close button over the top right corner: it quits the app.
void addQuitButton(ContentDialog& dialog, std::function<void()> exitApp) {
  auto* close = new QToolButton(&dialog);
  close->setAccessibleName(QString::fromLatin1(names::kClose));
  close->setText(QStringLiteral("✕"));
  close->setFixedSize(28, 28);
  close->setStyleSheet(QStringLiteral("QToolButton { color: rgba(255,255,255,128); border: none; }"
                                      "QToolButton:hover { color: white; }"));
  // The button is in no layout and is placed by hand: x is 560 - 36 = 524, and with its width of
  // 28 it ends at 552, 8 pixels from the right edge and 8 from the top.
  close->move(kMaxWidth - 36, 8);
  // The click gives the dialog no answer; it just calls exitApp, and does nothing when that
  // function is empty.
  QObject::connect(close, &QToolButton::clicked, close, [exitApp = std::move(exitApp)] {
    if (exitApp) exitApp();
  });
}

const QString kWipeStyle = QStringLiteral("color: #FF4D4F;");

template <class Choice>
std::optional<Choice> choiceOf(const DialogResult& result) {
  // Covers both a dialog closed without an answer and an answer that is no number. This is why the
  // buttons send the enum cast to int rather than the enum itself.
  if (!result || !result->canConvert<int>()) return std::nullopt;
  return static_cast<Choice>(result->toInt());
}

}  // namespace

QString formatDatabaseBackupTime(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

QString officialSiteUrl() {
  const QString configured = qEnvironmentVariable("VEXILO_OFFICIAL_SITE");
  // A variable that is set but empty counts as unset and gives the built-in address too.
  return configured.isEmpty() ? QString::fromLatin1(kDefaultOfficialSite) : configured;
}

std::unique_ptr<QWidget> makeDatabaseIncompatibleDialog(const DatabaseIncompatibleException& error,
                                                        const std::optional<DatabaseBackupInfo>& backup,
                                                        DatabaseDialogActions actions) {
  auto dialog = newDialog(QStringLiteral("本地数据与当前版本不兼容"));
  dialog->setBody(bodyWith([&](QVBoxLayout* layout) {
    addText(layout, error.summary());
    // The backup decides three things together: this note, the advice text below and the restore
    // button. Without one, wiping and upgrading are the remaining answers.
    if (backup)
      addText(layout,
              QStringLiteral("检测到升级前备份（数据库版本 %1，备份于 %2）。可恢复该备份以在当前版本继续使用，但备份之后在新版中的修改将丢失。")
                  .arg(backup->schemaVersion)
                  .arg(formatDatabaseBackupTime(backup->backedUpAt)),
              QStringLiteral("color: #00E64B;"), names::kBackupNote);
    addBox(layout, QStringLiteral("请选择处理方式"), backup ? kAdviceWithBackup : kAdviceWithoutBackup,
           QStringLiteral("border: 1px solid #3B3B3B;"), names::kAdvice);
  }));
  if (backup)
    answerOnClick(addAction(*dialog, QStringLiteral("恢复升级前备份"), names::kRestore, false),
                  static_cast<int>(DatabaseIncompatibleChoice::Restore));
  // Gives the wipe choice as the answer and deletes nothing; the typed confirmation is a dialog of
  // its own.
  answerOnClick(addAction(*dialog, QStringLiteral("清空数据，从零开始"), names::kWipe, false, kWipeStyle),
                static_cast<int>(DatabaseIncompatibleChoice::Wipe));
  QPushButton* upgrade = addAction(*dialog, QStringLiteral("升级到新版本"), names::kUpgrade, true);
  // Not done with answerOnClick, because this button also opens the web site. The dialog is
  // finished first, and the warning appears only when openUrl exists and returned false, giving
  // the address to visit by hand.
  QObject::connect(upgrade, &QPushButton::clicked, upgrade, [upgrade, actions] {
    DialogRoute::finishOf(upgrade, static_cast<int>(DatabaseIncompatibleChoice::Upgrade));
    const QString site = officialSiteUrl();
    if (actions.openUrl && !actions.openUrl(QUrl(site)) && actions.warn)
      actions.warn(QStringLiteral("无法打开浏览器"), QStringLiteral("请手动访问 ") + site);
  });
  addQuitButton(*dialog, actions.exitApp);
  return dialog;
}

std::unique_ptr<QWidget> makeDatabaseReadonlyDialog(const DatabaseReadonlyException& error,
                                                    DatabaseDialogActions actions) {
  auto dialog = newDialog(QStringLiteral("本地数据库无法写入"));
  dialog->setBody(bodyWith([&](QVBoxLayout* layout) {
    addText(layout, error.summary());
    addBox(layout, QStringLiteral("请选择处理方式"), kReadonlyAdvice, QStringLiteral("border: 1px solid #3B3B3B;"),
           names::kAdvice);
  }));
  // Same wipe answer as in the incompatible dialog, but from this dialog's own enum; the two enums
  // must not be mixed, since choiceOf casts the bare number.
  answerOnClick(addAction(*dialog, QStringLiteral("清空数据，从零开始"), names::kWipe, false, kWipeStyle),
                static_cast<int>(DatabaseReadonlyChoice::Wipe));
  // The primary button, as the advice recommends: the user corrects the file's location or
  // permissions while the dialog is open and then retries.
  answerOnClick(addAction(*dialog, QStringLiteral("重试"), names::kRetry, true),
                static_cast<int>(DatabaseReadonlyChoice::Retry));
  addQuitButton(*dialog, actions.exitApp);
  return dialog;
}

std::unique_ptr<QWidget> makeDatabaseWipeConfirmDialog() {
  auto dialog = newDialog(QStringLiteral("最后确认：清空所有本地数据"));
  // Set inside the body callback and used after setBody, which works because bodyWith runs the
  // callback at once.
  QLineEdit* field = nullptr;
  dialog->setBody(bodyWith([&](QVBoxLayout* layout) {
    addBox(layout, QStringLiteral("此操作极其危险，执行后将永久删除："),
           QStringLiteral("• 所有人脸聚类、选片、合影优化等项目数据\n• 项目内的照片关联、标注、修图记录\n"
                          "• 本地数据库中的全部业务数据\n\n删除后无法撤销，也无法通过卸载/重装恢复。"),
           QStringLiteral("border: 1px solid #FF4D4F; background: rgba(255,77,79,30); color: #FF7875;"));
    addText(layout, QStringLiteral("请输入「清空数据」以确认操作"));
    field = new QLineEdit;
    field->setAccessibleName(QString::fromLatin1(names::kConfirmField));
    layout->addWidget(field);
  }));
  // The explicit false has the same effect as closing with Escape, since confirmed treats a
  // missing result as false.
  answerOnClick(addAction(*dialog, QStringLiteral("取消"), names::kCancel, false), false);
  QPushButton* confirm = addAction(*dialog, QStringLiteral("确认清空并继续"), names::kConfirm, true);
  answerOnClick(confirm, true);
  const auto update = [confirm](const QString& text) {
    // Spaces around the word are accepted, but the word itself must be complete: "清空" leaves the
    // button disabled.
    const bool canConfirm = text.trimmed() == kWipeWord;
    confirm->setEnabled(canConfirm);
    confirm->setStyleSheet(canConfirm ? QStringLiteral("background: #E5302F; color: white;")
                                      : QStringLiteral("background: #4A1F1F; color: rgba(255,255,255,100);"));
  };
  QObject::connect(field, &QLineEdit::textChanged, confirm, update);
  // textChanged does not fire for the initial empty field, so without this call the button would
  // start enabled and allow a wipe with nothing typed.
  update(QString());
  // Focus given to the dialog goes to the field, so the user can type straight away.
  dialog->setFocusProxy(field);
  return dialog;
}

std::unique_ptr<QWidget> makeDatabaseRestoreConfirmDialog(const DatabaseBackupInfo& backup) {
  auto dialog = newDialog(QStringLiteral("确认恢复升级前备份"));
  dialog->setBody(bodyWith([&](QVBoxLayout* layout) {
    addText(layout, QStringLiteral("将用以下备份替换当前数据库（版本 %1）：").arg(backup.schemaVersion));
    QString when = QStringLiteral("备份时间：") + formatDatabaseBackupTime(backup.backedUpAt);
    // The line is left out for a backup that carries no app version, instead of showing a label
    // without a value.
    if (!backup.appVersion.isEmpty()) when += QStringLiteral("\n备份时应用版本：") + backup.appVersion;
    addText(layout, when);
    addBox(layout, {}, QStringLiteral("备份之后在新版应用中产生的数据将被丢弃，且无法恢复。恢复完成后应用将自动重启。"),
           QStringLiteral("border: 1px solid #FAAD14; background: rgba(250,173,20,30); color: #FFC53D;"));
  }));
  answerOnClick(addAction(*dialog, QStringLiteral("取消"), names::kCancel, false), false);
  answerOnClick(addAction(*dialog, QStringLiteral("确认恢复并重启"), names::kConfirm, true), true);
  return dialog;
}

namespace {

// Shared by all four dialogs, so that a stray click beside one cannot dismiss a decision about the
// user's data.
DialogOptions recoveryDialogOptions() {
  DialogOptions options;
  options.barrierDismissible = false;
  return options;
}

QCoro::Task<bool> confirmed(QWidget* context, std::unique_ptr<QWidget> dialog) {
  const DialogResult result = co_await showMyDialog(context, std::move(dialog), recoveryDialogOptions());
  // The first test guards the access: a dialog closed without an answer has no value to read, and
  // that counts as not confirmed.
  co_return result && result->toBool();
}

}  // namespace

QCoro::Task<std::optional<DatabaseIncompatibleChoice>> showDatabaseIncompatibleDialog(
    QWidget* context, const DatabaseIncompatibleException& error, std::optional<DatabaseBackupInfo> backup,
    DatabaseDialogActions actions) {
  // The error is a reference and is read only here, before the coroutine first waits; the dialog
  // keeps the summary as label text, so the exception need not outlive the wait.
  auto dialog = makeDatabaseIncompatibleDialog(error, backup, std::move(actions));
  const DialogResult result = co_await showMyDialog(context, std::move(dialog), recoveryDialogOptions());
  co_return choiceOf<DatabaseIncompatibleChoice>(result);
}

QCoro::Task<std::optional<DatabaseReadonlyChoice>> showDatabaseReadonlyDialog(QWidget* context,
                                                                             const DatabaseReadonlyException& error,
                                                                             DatabaseDialogActions actions) {
  auto dialog = makeDatabaseReadonlyDialog(error, std::move(actions));
  const DialogResult result = co_await showMyDialog(context, std::move(dialog), recoveryDialogOptions());
  co_return choiceOf<DatabaseReadonlyChoice>(result);
}

QCoro::Task<bool> showDatabaseWipeConfirmDialog(QWidget* context) {
  // Not a coroutine itself: the dialog is built at once and its ownership passes to confirmed,
  // whose task is returned.
  return confirmed(context, makeDatabaseWipeConfirmDialog());
}

QCoro::Task<bool> showDatabaseRestoreConfirmDialog(QWidget* context, DatabaseBackupInfo backup) {
  // The backup's details are copied into the labels while the dialog is built, so the parameter
  // may end when this function returns, even though the dialog is still open.
  return confirmed(context, makeDatabaseRestoreConfirmDialog(backup));
}
