// The splash screen: a solid area until the window has the splash frame, then the backdrop, the logo and
// title, the start-up's status line with its progress bar or retry button, and the version line. It runs
// the start-up sequence and hosts the database recovery dialogs.
#pragma once

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "controller/database_recovery_flow.h"

class AppDatabase;
class AppExit;
class DesktopWindow;
class MainWindowControl;
class QLabel;
class QProgressBar;
class QPushButton;
class SplashStartup;

struct SplashPageDeps {
  std::shared_ptr<SplashStartup> startup;
  DesktopWindow* desktopWindow = nullptr;
  MainWindowControl* window = nullptr;
  AppDatabase* database = nullptr;
  AppExit* exit = nullptr;
};

class APP_EXPORT SplashPage : public QWidget, public DatabaseRecoveryUi {
  Q_OBJECT

 public:
  explicit SplashPage(SplashPageDeps deps, QWidget* parent = nullptr);
  ~SplashPage() override;

  // Starts the window preparation and the start-up side by side; later calls do nothing. The page begins
  // by itself when it is first shown.
  void begin();
  // The splash's step that opens the database through the recovery dialogs.
  QCoro::Task<bool> openDatabase();

  bool windowReady() const { return _windowReady; }
  QString statusText() const;
  bool retryVisible() const;

  // DatabaseRecoveryUi
  bool isMounted() const override;
  void setStatus(const QString& text) override;
  QCoro::Task<std::optional<DatabaseIncompatibleChoice>> askIncompatible(
      const DatabaseIncompatibleException& error, std::optional<DatabaseBackupInfo> backup) override;
  QCoro::Task<std::optional<DatabaseReadonlyChoice>> askReadonly(const DatabaseReadonlyException& error) override;
  QCoro::Task<bool> confirmWipe() override;
  QCoro::Task<bool> confirmRestore(DatabaseBackupInfo backup) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QCoro::Task<> prepareWindow();
  void buildContent();
  void layoutContent();
  QCoro::Task<> warmUpAnimationPlayer();
  void refresh();

  SplashPageDeps _deps;
  std::unique_ptr<DatabaseRecoveryFlow> _recovery;
  bool _windowReady = false;
  bool _begun = false;
  QWidget* _content = nullptr;
  QWidget* _backdrop = nullptr;
  QWidget* _shade = nullptr;
  QWidget* _column = nullptr;
  QWidget* _titleBar = nullptr;
  QLabel* _status = nullptr;
  QLabel* _progressText = nullptr;
  QProgressBar* _progress = nullptr;
  QPushButton* _retry = nullptr;
  QLabel* _version = nullptr;
};
