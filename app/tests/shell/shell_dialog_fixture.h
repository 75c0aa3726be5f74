// Fixture of the shell dialog tests: the settings store open in a sandbox, a shown window that hosts the
// dialogs, a scripted cloud on a manual clock, and helpers that find what the dialogs put in the window.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

#include "account_fixture.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/info_bar.h"
#include "scripted_cloud_transport.h"
#include "service/api/cloud_service_context.h"
#include "support/manual_clock.h"
#include "utils/app_overlay_context.h"

namespace shell_test {

class ShellDialogTest : public account_test::AccountTest {
 protected:
  ShellDialogTest() {
    openStorage();
    window = std::make_unique<QWidget>();
    window->resize(1400, 900);
    window->show();
    registerAppOverlayContext(window.get());
  }
  ~ShellDialogTest() override {
    for (DialogRoute* route : openDialogs()) route->finish();
    registerAppOverlayContext(nullptr);
    window.reset();
    flushDeletes();
  }

  CloudServiceContext cloud() const {
    return {QStringLiteral("https://api.test"), transport, clock, std::make_shared<AnonymousCloudSession>()};
  }

  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    flushDeletes();
  }

  // The dialogs of the window that are still open, the lowest first.
  QList<DialogRoute*> openDialogs() const {
    QList<DialogRoute*> open;
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly))
      if (!route->isFinished()) open.append(route);
    return open;
  }
  DialogRoute* topDialog() const {
    const QList<DialogRoute*> open = openDialogs();
    return open.isEmpty() ? nullptr : open.last();
  }
  // The view of the topmost dialog cast to T (the content itself or a widget inside it).
  template <class T>
  T* topView() const {
    DialogRoute* route = topDialog();
    if (route == nullptr) return nullptr;
    if (auto* direct = qobject_cast<T*>(route->content())) return direct;
    return route->content()->findChild<T*>();
  }

  // The first visible button with the text inside `root`.
  static QAbstractButton* button(const QWidget* root, const QString& text) {
    if (root == nullptr) return nullptr;
    QCoreApplication::sendPostedEvents();  // widgets added to a shown layout appear with the queued show
    for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>())
      if (candidate->text() == text && candidate->isVisibleTo(root->window())) return candidate;
    return nullptr;
  }
  static bool hasLabel(const QWidget* root, const QString& text) {
    if (root == nullptr) return false;
    QCoreApplication::sendPostedEvents();
    for (QLabel* label : root->findChildren<QLabel*>())
      if (label->text() == text && label->isVisibleTo(root->window())) return true;
    return false;
  }
  static void click(QAbstractButton* target) {
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isEnabled()) << target->text().toStdString();
    target->click();
  }
  static void pressEscape(QWidget* target) { QTest::keyClick(target, Qt::Key_Escape); }

  // The contents of the info bars shown in the window, severity included, oldest first.
  QList<std::pair<InfoBarSeverity, QString>> infoBars() const {
    QList<std::pair<InfoBarSeverity, QString>> bars;
    for (InfoBar* bar : window->findChildren<InfoBar*>()) {
      const QString text = bar->title().isEmpty() ? bar->content() : bar->title() + QLatin1Char('\n') + bar->content();
      bars.append({bar->severity(), text});
    }
    return bars;
  }

  std::shared_ptr<ScriptedCloudTransport> transport = std::make_shared<ScriptedCloudTransport>();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::unique_ptr<QWidget> window;
};

}  // namespace shell_test
