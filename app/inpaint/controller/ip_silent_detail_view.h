// An inpaint editor page that shows nothing and answers every dialog with no: what the state reports to once
// its page has gone (not mounted), and a stand-in page for work measured without a screen (mounted).
#pragma once

#include "inpaint/controller/ip_project_detail_state.h"

class IpSilentDetailView final : public IpDetailView {
 public:
  explicit IpSilentDetailView(bool mounted) : _mounted(mounted) {}

  bool isMounted() const override { return _mounted; }
  qreal devicePixelRatio() const override { return 1; }
  void showInfoBar(Severity, const QString&, const QString&) override {}
  std::function<void(int, int)> beginProgress(const QString&) override { return {}; }
  void endProgress() override {}
  QCoro::Task<bool> confirm(QString, QString) override { co_return false; }
  QCoro::Task<bool> downloadModels(QString, MissingModelFiles) override { co_return false; }
  QCoro::Task<> openFolder(QString) override { co_return; }
  void stateChanged() override {}
  void scrollPhotoListTo(int) override {}
  void popPage() override {}
  void stopBrushRepeat() override {}

 private:
  bool _mounted;
};
