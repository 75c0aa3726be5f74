// A session whose identity the test sets and which counts the sign-outs and no-permission tips the client
// starts.
#pragma once

#include "service/api/cloud_session.h"

class RecordingCloudSession final : public CloudSession {
 public:
  CloudIdentity storedIdentity() override {
    ++identityReads;
    return identity;
  }
  void logout() override { ++logoutCount; }
  void showNoPermissionTips() override { ++tipsCount; }

  CloudIdentity identity;
  int identityReads = 0;
  int logoutCount = 0;
  int tipsCount = 0;
};
