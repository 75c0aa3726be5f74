// Invite codes: the lenient reading of the records, the list order, and the dialog against a scripted
// cloud (loading, failures, generation, copying).
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPushButton>

#include "entity/invite_code_item.h"
#include "page/component/common/invite_code_dialog.h"
#include "run_until_done.h"
#include "service/api/invite_service.h"
#include "shell_dialog_fixture.h"

namespace shell_test {
namespace {

const QString kList = QStringLiteral("/invite/code/list");
const QString kGenerate = QStringLiteral("/invite/code");
constexpr qint64 kNovember14 = 1700000000000;  // 2023-11-14 22:13:20 UTC

struct UsedCase {
  const char* name;
  QJsonObject json;
  bool used;
};

TEST(InviteCodeItemTest, UsedFromStatusOrAPositiveUseTime) {
  const std::vector<UsedCase> cases = {
      {"status 1, no use time", {{"status", 1}}, true},
      {"status as the text 1", {{"status", "1"}}, true},
      {"status 1.4 rounds to 1", {{"status", 1.4}}, true},
      {"status 0 with a positive use time", {{"status", 0}, {"useTime", qint64(1700000000000)}}, true},
      {"use time as positive text", {{"status", 0}, {"useTime", " 17 "}}, true},
      {"use time the text 0", {{"status", 0}, {"useTime", "0"}}, false},
      {"use time the text null", {{"status", 0}, {"useTime", "null"}}, false},
      {"use time a JSON null", {{"status", 0}, {"useTime", QJsonValue::Null}}, false},
      {"use time a date text", {{"status", 0}, {"useTime", "2023-11-14 22:13:20"}}, false},
      {"use time negative", {{"useTime", -5}}, false},
      {"nothing", {}, false},
  };
  for (const UsedCase& item : cases) EXPECT_EQ(InviteCodeItem::fromJson(item.json).isUsed, item.used) << item.name;
}

struct TimeCase {
  const char* name;
  QJsonValue value;
  std::optional<QDateTime> expected;
};

TEST(InviteCodeItemTest, CreateTimeFromMillisecondsOrIsoText) {
  const QDateTime november = QDateTime::fromMSecsSinceEpoch(kNovember14, Qt::LocalTime);
  const QDateTime localText(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::LocalTime);
  const std::vector<TimeCase> cases = {
      {"milliseconds", QJsonValue(double(kNovember14)), november},
      {"milliseconds as text", QStringLiteral("1700000000000"), november},
      {"real milliseconds rounded", QJsonValue(1700000000000.6), november.addMSecs(1)},
      {"ISO with a blank, local time", QStringLiteral("2023-11-14 22:13:20"), localText},
      {"ISO with T and a zone", QStringLiteral("2023-11-14T22:13:20Z"), november},
      {"trimmed text", QStringLiteral("  1700000000000 "), november},
      {"empty text", QStringLiteral(""), std::nullopt},
      {"the text null", QStringLiteral("null"), std::nullopt},
      {"zero", QJsonValue(0), std::nullopt},
      {"negative", QJsonValue(-1), std::nullopt},
      {"a flag", QJsonValue(true), std::nullopt},
      {"no date", QStringLiteral("yesterday"), std::nullopt},
  };
  for (const TimeCase& item : cases) {
    const std::optional<QDateTime> read = invite_code_reading::parseMillisOrIso(item.value);
    ASSERT_EQ(read.has_value(), item.expected.has_value()) << item.name;
    if (read) {
      EXPECT_EQ(read->toMSecsSinceEpoch(), item.expected->toMSecsSinceEpoch()) << item.name;
    }
  }
}

TEST(InviteCodeItemTest, ListIsNewestFirstSkipsNonObjectsAndMissingTimesSortLast) {
  const QJsonArray data{QJsonObject{{"code", "OLD"}, {"createTime", 1000}},
                        QJsonObject{{"code", "NONE"}},
                        QStringLiteral("not an object"),
                        QJsonObject{{"code", "NEW"}, {"createTime", QStringLiteral("2023-11-14 22:13:20")}},
                        QJsonObject{{"code", 42}, {"createTime", 5000}}};
  const QList<InviteCodeItem> items = InviteCodeItem::listFromJson(data);
  QStringList codes;
  for (const InviteCodeItem& item : items) codes << item.code;
  EXPECT_EQ(codes, (QStringList{"NEW", "42", "OLD", "NONE"}));
  EXPECT_EQ(items.last().createTime.toMSecsSinceEpoch(), 0);
  EXPECT_TRUE(InviteCodeItem::listFromJson(QJsonObject{}).isEmpty());
}

class InviteCodeDialogTest : public ShellDialogTest {
 protected:
  InviteCodeDialog* open() {
    shown.emplace(showInviteCodeDialog(window.get(), cloud()));
    return topView<InviteCodeDialog>();
  }
  static QJsonArray twoCodes() {
    return QJsonArray{QJsonObject{{"code", "USED1"}, {"status", 1}, {"createTime", 1000}},
                      QJsonObject{{"code", "FREE2"}, {"status", 0}, {"createTime", kNovember14}}};
  }
  static QString rowText(QWidget* row, const char* name) { return row->findChild<QLabel*>(QLatin1String(name))->text(); }

  std::optional<QCoro::Task<>> shown;
};

TEST_F(InviteCodeDialogTest, ListsCodesNewestFirstWithStateTimeAndCopyOnlyForUnused) {
  transport->gate.close();
  transport->answerSuccess(kList, twoCodes());
  InviteCodeDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->loading());
  EXPECT_FALSE(dialog->generateButton()->isEnabled());  // no generation while the list loads
  transport->gate.open();
  settle();
  ASSERT_FALSE(dialog->loading());
  const QList<QWidget*> rows = dialog->rows();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rowText(rows[0], "inviteCode"), QStringLiteral("FREE2"));
  EXPECT_EQ(rowText(rows[0], "inviteState"), QStringLiteral("未使用"));
  EXPECT_EQ(rowText(rows[0], "inviteTime"), QDateTime::fromMSecsSinceEpoch(kNovember14).toString("yyyy-MM-dd HH:mm:ss"));
  EXPECT_NE(rows[0]->findChild<QAbstractButton*>(QStringLiteral("copyInviteCode")), nullptr);
  EXPECT_EQ(rowText(rows[1], "inviteState"), QStringLiteral("已使用"));
  EXPECT_EQ(rows[1]->findChild<QAbstractButton*>(QStringLiteral("copyInviteCode")), nullptr);
  EXPECT_TRUE(dialog->generateButton()->isEnabled());

  rows[0]->findChild<QAbstractButton*>(QStringLiteral("copyInviteCode"))->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("FREE2"));
  EXPECT_TRUE(infoBars().contains(std::pair{InfoBarSeverity::Success, QStringLiteral("已复制到剪贴板")}));
}

TEST_F(InviteCodeDialogTest, FailedListShowsTheMessageAsAWarningAndNoCodes) {
  transport->answerFailure(kList, QStringLiteral("9999"), QStringLiteral("网络连接失败"));
  InviteCodeDialog* dialog = open();
  settle();
  EXPECT_FALSE(dialog->loading());
  EXPECT_TRUE(dialog->rows().isEmpty());
  EXPECT_TRUE(hasLabel(dialog, QStringLiteral("暂无邀请码")));
  EXPECT_EQ(infoBars(), (QList<std::pair<InfoBarSeverity, QString>>{{InfoBarSeverity::Warning, QStringLiteral("网络连接失败")}}));
}

TEST_F(InviteCodeDialogTest, GenerationReloadsOnSuccessAndKeepsTheListOnRefusal) {
  transport->answerSuccess(kList, QJsonArray{});
  InviteCodeDialog* dialog = open();
  settle();
  ASSERT_TRUE(dialog->rows().isEmpty());

  transport->answerFailure(kGenerate, QStringLiteral("1001"), QStringLiteral("今日已达上限"));
  transport->gate.close();
  dialog->generateButton()->click();
  EXPECT_TRUE(dialog->generating());
  EXPECT_FALSE(dialog->generateButton()->isEnabled());
  transport->gate.open();
  settle();
  EXPECT_FALSE(dialog->generating());
  EXPECT_EQ(transport->requestsTo(kList).size(), 1);  // a refusal does not reload
  EXPECT_TRUE(infoBars().contains(std::pair{InfoBarSeverity::Error, QStringLiteral("今日已达上限")}));

  transport->answerSuccess(kGenerate);
  transport->answerSuccess(kList, twoCodes());
  dialog->generateButton()->click();
  settle();
  EXPECT_EQ(transport->requestsTo(kGenerate).size(), 2);
  EXPECT_EQ(transport->requestsTo(kGenerate).last().method, QByteArray("POST"));
  EXPECT_EQ(transport->requestsTo(kList).size(), 2);
  EXPECT_EQ(dialog->rows().size(), 2);
  EXPECT_TRUE(infoBars().contains(std::pair{InfoBarSeverity::Success, QStringLiteral("已生成邀请码")}));
}

TEST_F(InviteCodeDialogTest, AnswerAfterTheDialogClosedChangesNothing) {
  transport->gate.close();
  transport->answerFailure(kList, QStringLiteral("9999"), QStringLiteral("网络连接失败"));
  open();
  topDialog()->finish();
  settle();
  transport->gate.open();
  settle();
  EXPECT_TRUE(infoBars().isEmpty());
  EXPECT_TRUE(shown->isReady());
}

}  // namespace
}  // namespace shell_test
