// Which app and version is installed, the two legal documents, and a manual update check.
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"
#include "service/api/cloud_service_context.h"

class QPushButton;
class QLabel;

struct AboutDialogDeps {
  CloudServiceContext cloud;            // the help documents' links
  std::function<void()> checkVersion;   // the home frame's version check with feedback
};

class APP_EXPORT AboutUsDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 500;
  static constexpr int kHeight = 800;

  // Reads "versionName" from the settings store, which must be open.
  explicit AboutUsDialog(AboutDialogDeps deps, QWidget* parent = nullptr);

  QPushButton* agreementLink() const { return _agreement; }
  QPushButton* privacyLink() const { return _privacy; }
  QPushButton* checkUpdateButton() const { return _checkUpdate; }
  QLabel* versionLabel() const { return _version; }

 private:
  QPushButton* _link(const QString& text, const QString& docId);

  AboutDialogDeps _deps;
  QPushButton* _agreement = nullptr;
  QPushButton* _privacy = nullptr;
  QPushButton* _checkUpdate = nullptr;
  QLabel* _version = nullptr;
};

APP_EXPORT QCoro::Task<> showAboutDialog(QWidget* context, AboutDialogDeps deps);
