// Fixture of the account tests: the persistence sandbox with the settings store open, the session token
// storage on a fake credential store, and a complete account as the cloud service sends it.
#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

#include "fake_credential_store.h"
#include "persistence_fixture.h"

namespace account_test {

// Every member of an account, a staff member and a level with one price included.
QJsonObject sampleAccountJson();
QJsonObject sampleStaffJson();

class AccountTest : public persistence_test::PersistenceTest {
 protected:
  AccountTest();
  ~AccountTest() override;

  // Opens the settings store and the token storage on the given store (the fixture's by default).
  void openStorage(std::shared_ptr<FakeCredentialStore> store);
  void openStorage() { openStorage(_credentials); }
  // The settings store's file as it is on disk now (after the pending flush).
  QByteArray settingsFileBytes();

  std::shared_ptr<FakeCredentialStore> _credentials = std::make_shared<FakeCredentialStore>();
};

}  // namespace account_test
