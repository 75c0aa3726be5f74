// The local copy of the signed-in account: the record in the settings store without secrets, the token in
// the credential store, unreadable copies removed, and a credential store that is missing or refuses.
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "data/app_storage.h"
#include "data/session_token_storage.h"
#include "entity/photog.h"
#include "run_until_done.h"
#include "utils/app_key_value_store.h"

namespace account_test {
namespace {

using test_support::runUntilDone;

const QString kTokenKey = QLatin1String(kSessionTokenCredentialKey);

class AccountLocalCopyTest : public AccountTest {};

TEST_F(AccountLocalCopyTest, SavedAccountKeepsItsTokenOnlyInTheCredentialStore) {
  openStorage();
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));

  const QByteArray file = settingsFileBytes();
  // The phone number proves that the record reached the file; without it the checks for missing
  // secrets would also pass on an empty file.
  EXPECT_TRUE(file.contains("13800000001"));
  EXPECT_FALSE(file.contains("token-5001-secret"));
  EXPECT_FALSE(file.contains("pw-secret"));
  EXPECT_FALSE(file.contains("sessionToken"));
  EXPECT_EQ(_credentials->items().value(kTokenKey), QStringLiteral("token-5001-secret"));

  // Reading joins the two places again: the record from the settings store and the token from the
  // credential store. The password was stored in neither, so it does not come back.
  const std::optional<Photog> stored = Photog::getFromLocal();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, 5001);
  EXPECT_EQ(stored->sessionToken, QStringLiteral("token-5001-secret"));
  EXPECT_FALSE(stored->password);
  EXPECT_EQ(stored->staff->id, 12);
}

TEST_F(AccountLocalCopyTest, TokenIsReadOnceAtStartAndServedFromMemory) {
  // The item must exist before the storage opens, since the token is read from the credential
  // store at that moment.
  _credentials->setItem(kTokenKey, QStringLiteral("kept-token"));
  openStorage();
  // Writes the record directly, because saveToLocal would replace the kept token with the sample's
  // own.
  appStorage().write(QLatin1String(app_storage_keys::kPhotog), Photog::fromJson(sampleAccountJson()).localCopyJson());
  for (int read = 0; read < 3; ++read) EXPECT_EQ(Photog::getFromLocal()->sessionToken, QStringLiteral("kept-token"));
  EXPECT_EQ(_credentials->readCount, 1);
}

TEST_F(AccountLocalCopyTest, NewSignInReplacesTheCopyAndAnAccountWithoutTokenRemovesTheItem) {
  openStorage();
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  Photog second = Photog::fromJson(sampleAccountJson());
  second.id = 6002;
  // Saving an account without a token has to delete the old item, or the first account's token
  // would be served together with id 6002.
  second.sessionToken.reset();
  runUntilDone(Photog::saveToLocal(second));

  EXPECT_FALSE(_credentials->items().contains(kTokenKey));
  const std::optional<Photog> stored = Photog::getFromLocal();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, 6002);
  EXPECT_FALSE(stored->sessionToken);
}

TEST_F(AccountLocalCopyTest, RemovingTheCopyRemovesRecordAndToken) {
  openStorage();
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  runUntilDone(Photog::removeFromLocal());
  EXPECT_FALSE(Photog::getFromLocal());
  // Looks below getFromLocal at the record, the credential item and the token in memory, because
  // one of them left behind could go unnoticed through the reader alone.
  EXPECT_FALSE(appStorage().read(QLatin1String(app_storage_keys::kPhotog)));
  EXPECT_TRUE(_credentials->items().isEmpty());
  EXPECT_FALSE(sessionTokenStorage().token());
}

// A raw value put in place of the account record, which need not even be an object.
struct UnreadableCase {
  const char* name;
  QJsonValue stored;
};

TEST_F(AccountLocalCopyTest, UnreadableCopyIsRemovedAndCountsAsSignedOut) {
  QJsonObject withoutMobile = sampleAccountJson();
  withoutMobile.remove("mobileNum");
  const std::vector<UnreadableCase> cases = {
      {"a text", QJsonValue("photog")},
      {"no mobileNum", withoutMobile},
      {"null", QJsonValue(QJsonValue::Null)},
  };
  openStorage();
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The item is put straight into the credential store after the token storage opened, so its
    // removal cannot depend on a token held in memory. It is set again for every row because the
    // row before removed it.
    _credentials->setItem(kTokenKey, QStringLiteral("orphan"));
    appStorage().write(QLatin1String(app_storage_keys::kPhotog), c.stored);
    // The read itself does the cleaning: when it finds no usable account it deletes the record and
    // the token, and the lines below check the result in both stores.
    EXPECT_FALSE(Photog::getFromLocal());
    EXPECT_FALSE(appStorage().read(QLatin1String(app_storage_keys::kPhotog)));
    EXPECT_FALSE(_credentials->items().contains(kTokenKey));
    EXPECT_FALSE(settingsFileBytes().contains("photog"));
  }
}

TEST_F(AccountLocalCopyTest, WithoutCredentialStoreTheTokenLastsForThisRunOnly) {
  for (const auto kind : {CredentialStoreError::Kind::NoBackend, CredentialStoreError::Kind::AccessDenied}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto store = std::make_shared<FakeCredentialStore>();
    // Set before opening, so that the read at start already fails and memoryOnly holds before
    // there is a token to save.
    store->failWith(kind);
    openStorage(store);
    EXPECT_TRUE(sessionTokenStorage().memoryOnly());

    runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
    EXPECT_EQ(Photog::getFromLocal()->sessionToken, QStringLiteral("token-5001-secret"));
    EXPECT_FALSE(settingsFileBytes().contains("token-5001-secret"));

    // The sign-in page says so once.
    EXPECT_EQ(sessionTokenStorage().takeMemoryOnlyNotice(), QString::fromUtf8(kSessionTokenMemoryOnlyNotice));
    // Taking the notice clears it, so a second call returns nothing.
    EXPECT_FALSE(sessionTokenStorage().takeMemoryOnlyNotice());
    // Released within the loop so that the second kind of error starts with a token storage of its
    // own.
    releaseSessionTokenStorage();
  }
}

// A store that cannot be read is told at the sign-in page; the sign-in's token that it then cannot keep is told
// again on the home frame, however long the sign-in took.
TEST_F(AccountLocalCopyTest, EachFailureOfTheStoreIsToldOnce) {
  auto store = std::make_shared<FakeCredentialStore>();
  store->failWith(CredentialStoreError::Kind::NoBackend);
  openStorage(store);
  EXPECT_EQ(sessionTokenStorage().takeMemoryOnlyNotice(), QString::fromUtf8(kSessionTokenMemoryOnlyNotice));
  EXPECT_FALSE(sessionTokenStorage().takeMemoryOnlyNotice());
  // The first notice came from the failed read at opening. Saving the token is a second failure
  // and raises the notice again, although the first was already taken.
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  EXPECT_EQ(sessionTokenStorage().takeMemoryOnlyNotice(), QString::fromUtf8(kSessionTokenMemoryOnlyNotice));
  EXPECT_FALSE(sessionTokenStorage().takeMemoryOnlyNotice());
  releaseSessionTokenStorage();
}

TEST_F(AccountLocalCopyTest, WorkingStoreGivesNoNotice) {
  openStorage();
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  EXPECT_FALSE(sessionTokenStorage().memoryOnly());
  EXPECT_FALSE(sessionTokenStorage().takeMemoryOnlyNotice());
}

TEST_F(AccountLocalCopyTest, StoreThatFailsOnlyOnWriteKeepsTheTokenInMemory) {
  openStorage();
  // Set after opening, so the read at start succeeded and the switch to memory comes from the
  // failed write alone.
  _credentials->failWith(CredentialStoreError::Kind::Other);
  runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson())));
  EXPECT_TRUE(sessionTokenStorage().memoryOnly());
  EXPECT_EQ(Photog::getFromLocal()->sessionToken, QStringLiteral("token-5001-secret"));
}

TEST_F(AccountLocalCopyTest, OlderCopyWithClearTextTokenMovesItToTheCredentialStore) {
  // Opens just the settings store, so that the older record is in place before the token storage
  // starts and looks for it.
  test_support::runUntilDone(initAppStorage());
  QJsonObject older = Photog::fromJson(sampleAccountJson()).localCopyJson();
  // localCopyJson leaves the token out, so it is put back by hand to get the older form.
  older.insert("sessionToken", "older-token");
  appStorage().write(QLatin1String(app_storage_keys::kPhotog), older);
  test_support::runUntilDone(appStorage().flush());

  openStorage();
  // Checked before any getFromLocal, which shows that opening the token storage does the move and
  // not the first read.
  EXPECT_EQ(_credentials->items().value(kTokenKey), QStringLiteral("older-token"));
  EXPECT_FALSE(settingsFileBytes().contains("older-token"));
  EXPECT_EQ(Photog::getFromLocal()->sessionToken, QStringLiteral("older-token"));
}

TEST_F(AccountLocalCopyTest, OlderCopyStaysReadableWhenTheCredentialStoreIsMissing) {
  test_support::runUntilDone(initAppStorage());
  QJsonObject older = Photog::fromJson(sampleAccountJson()).localCopyJson();
  older.insert("sessionToken", "older-token");
  appStorage().write(QLatin1String(app_storage_keys::kPhotog), older);
  // The failure is in place before opening, so the token cannot be moved; the account must still
  // be served with it rather than count as signed out.
  _credentials->failWith(CredentialStoreError::Kind::NoBackend);

  openStorage();
  EXPECT_EQ(Photog::getFromLocal()->sessionToken, QStringLiteral("older-token"));
}

TEST_F(AccountLocalCopyTest, ReadingBeforeStartUpFails) {
  // Goes through start-up step by step: with nothing open the settings store refuses, and with the
  // settings store alone the missing token storage still makes both reading and saving throw.
  EXPECT_THROW(Photog::getFromLocal(), AppStorageStateError);
  test_support::runUntilDone(initAppStorage());
  EXPECT_THROW(Photog::getFromLocal(), std::logic_error);
  EXPECT_THROW(runUntilDone(Photog::saveToLocal(Photog::fromJson(sampleAccountJson()))), std::logic_error);
}

}  // namespace
}  // namespace account_test
