// Doubles of what the sign-in reports to and asks of the page: the info bars shown, and an account choice
// answered by a script.
#pragma once

#include <QList>

#include <functional>
#include <optional>

#include "controller/photog_account_chooser.h"
#include "utils/view_util.h"

class SignInViewRecorder final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.append(options); }
  void releaseAllLoading() override { ++loadingReleases; }
  QList<InfoBarOptions> bars;
  int loadingReleases = 0;
};

class ScriptedAccountChooser final : public PhotogAccountChooser {
 public:
  // Picks the account at this index of the offered list; none closes the choice without one.
  std::optional<int> pickIndex;
  // Runs while the choice is open (a test advances its clock here).
  std::function<void()> whileOpen;
  QList<QList<PhotogSimple>> offered;

  QCoro::Task<std::optional<PhotogSimple>> chooseAccount(QList<PhotogSimple> accounts) override {
    offered.append(accounts);
    if (whileOpen) whileOpen();
    if (!pickIndex) co_return std::nullopt;
    co_return accounts.at(*pickIndex);
  }
};
