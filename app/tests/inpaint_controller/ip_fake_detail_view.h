// An inpaint editor page for the page logic, mounted until a test says otherwise: it keeps the info bars as
// "title|content" with their severities, the overlay's progress lines and open holds, the dialogs asked with
// scripted answers, the folders opened and the pops.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "inpaint/controller/ip_project_detail_state.h"

namespace ip_test {

class IpFakeDetailView final : public IpDetailView {
 public:
  QStringList infoBars;
  std::vector<Severity> severities;  // of infoBars, in order
  QStringList progress;
  int overlays = 0;
  QStringList confirms;  // "title|content"
  bool confirmAnswer = true;
  std::function<void()> onConfirm;  // runs while the dialog is up
  QStringList downloads;            // the feature titles
  bool downloadAnswer = false;
  std::function<void()> onDownload;  // what "downloading" does
  QStringList openedFolders;
  int pops = 0;
  int changes = 0;
  int repeatStops = 0;
  bool mounted = true;
  qreal ratio = 1;

  bool isMounted() const override { return mounted; }
  qreal devicePixelRatio() const override { return ratio; }
  void showInfoBar(Severity severity, const QString& title, const QString& content) override {
    infoBars << (title.isEmpty() ? content : title + QLatin1Char('|') + content);
    severities.push_back(severity);
  }
  std::function<void(int, int)> beginProgress(const QString& message) override {
    ++overlays;
    return [this, message](int done, int total) { progress << QStringLiteral("%1 %2/%3").arg(message).arg(done).arg(total); };
  }
  void endProgress() override { --overlays; }
  QCoro::Task<bool> confirm(QString title, QString content) override {
    confirms << title + QLatin1Char('|') + content;
    if (onConfirm) onConfirm();
    co_return confirmAnswer;
  }
  QCoro::Task<bool> downloadModels(QString featureTitle, MissingModelFiles) override {
    downloads << featureTitle;
    if (onDownload) onDownload();
    co_return downloadAnswer;
  }
  QCoro::Task<> openFolder(QString folder) override {
    openedFolders << folder;
    co_return;
  }
  void stateChanged() override { ++changes; }
  void scrollPhotoListTo(int) override {}
  void popPage() override { ++pops; }
  void stopBrushRepeat() override { ++repeatStops; }
  QString lastInfoBar() const { return infoBars.isEmpty() ? QString() : infoBars.back(); }
};

}  // namespace ip_test
