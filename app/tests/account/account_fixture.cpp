/*
 * Supplies the sample account JSON and the storage start-up and shutdown that the account tests
 * share. The account nests its staff member, a wallet and a level with one price, and the tests
 * edit copies of it by key. Storage opens in two steps, settings store first and token storage
 * second, because starting the token storage can move a clear-text token out of the stored record.
 * Each of these steps is run to its end before the next begins.
 */
#include "account_fixture.h"

#include <QCoreApplication>
#include <QJsonArray>

#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "run_until_done.h"
#include "utils/app_key_value_store.h"

namespace account_test {

// Here lastUpdateTime is text and createTime a number, the reverse of the account's own two, so
// both forms are read in both records.
QJsonObject sampleStaffJson() {
  return QJsonObject{
      {"id", 12},           {"gid", 5001},       {"mobileNum", "13900000001"}, {"mobileNumPrefix", "86"},
      {"avatar", "https://img.example/staff.png"}, {"nickname", "小李"},      {"roles", "editor"},
      {"seatId", 3},        {"lastUpdateTime", "1700000000001"},                {"createTime", 1690000000000LL},
  };
}

QJsonObject sampleAccountJson() {
  const QJsonObject wallet{{"photogId", 5001}, {"rate", 5},      {"subMchid", "m1"},  {"account", "a1"},
                           {"name", "王"},      {"accountAlipay", "ali"}, {"nameAlipay", "王"}, {"income", 100},
                           {"withdraw", 20},    {"balance", 80},   {"balanceFroze", 0}};
  const QJsonObject price{{"id", 1}, {"levelId", 2}, {"title", "年费"}, {"price", 99900}, {"priceOld", 129900}, {"time", 365}};
  const QJsonObject level{{"priceList", QJsonArray{price}},
                          {"id", 2},
                          {"type", 1},
                          {"title", "专业版"},
                          {"tag", "https://img.example/tag.png"},
                          {"logo", "logo"},
                          {"cover", "cover"},
                          {"color", "#fff"},
                          {"gradient", "g"},
                          {"rights", "r"},
                          {"storage", 1000},
                          {"rate", 3},
                          {"orderNum", 2},
                          {"isDefault", 0},
                          {"isSeed", 1},
                          {"isRecommend", 1},
                          {"recTitle", "推荐"},
                          {"desc", "说明"}};
  // The token and password are distinctive texts that tests search for in the raw settings file.
  // Both show flags are 0 because a missing flag reads as 1, so a value that was really read
  // differs from the default.
  return QJsonObject{
      {"id", 5001},
      {"sessionToken", "token-5001-secret"},
      {"mobileNum", "13800000001"},
      {"mobileNumPrefix", "86"},
      {"password", "pw-secret"},
      {"avatar", "https://img.example/a.png"},
      {"nickname", "王摄影"},
      {"gender", 1},
      {"type", 1},
      {"province", "浙江"},
      {"city", "杭州"},
      {"cityNew", "杭州市"},
      {"address", "西湖区"},
      {"location", "loc"},
      {"redBookId", "rb"},
      {"years", 8},
      {"intro", "intro"},
      {"contactNum", "0571"},
      {"showContactNum", 0},
      {"wxQrCode", "qr"},
      {"showWxQrCode", 0},
      {"infoCover", "cover.png"},
      {"platform", "web"},
      {"storage", 1000},
      {"storageUsed", 10},
      {"lastUpdateTime", 1700000000000LL},
      {"createTime", "1600000000000"},
      {"wallet", wallet},
      {"level", level},
      {"levelEndTime", "1800000000000"},
      {"staff", sampleStaffJson()},
      {"isAiSeed", 1},
      {"aiSeedSince", "2026-03-01"},
      {"aiSeedDay", 6},
  };
}

AccountTest::AccountTest() = default;

// Without the release, the next test would find a token storage already open, and the test of
// reading before start-up depends on there being none. Some tests release it themselves, so this
// can be a second release.
AccountTest::~AccountTest() { releaseSessionTokenStorage(); }

void AccountTest::openStorage(std::shared_ptr<FakeCredentialStore> store) {
  test_support::runUntilDone(initAppStorage());
  test_support::runUntilDone(initSessionTokenStorage(std::move(store)));
}

// Waits for pending writes first, otherwise the file could still hold the state before the last
// save.
QByteArray AccountTest::settingsFileBytes() {
  test_support::runUntilDone(appStorage().flush());
  return readFile(appStorage().storeFilePath());
}

}  // namespace account_test
