// The invite codes of the signed-in account in a dialog: the list with each code's state and creation
// time, a copy button for unused codes, and a button that asks the service for new codes.
#pragma once

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "entity/invite_code_item.h"
#include "service/api/cloud_service_context.h"

class InviteService;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class ProgressRing;
class ViewUtil;

class APP_EXPORT InviteCodeDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 520;
  static constexpr int kHeight = 560;

  // Starts loading the list at once.
  explicit InviteCodeDialog(CloudServiceContext cloud, QWidget* parent = nullptr);
  ~InviteCodeDialog() override;

  bool loading() const { return _loading; }
  bool generating() const { return _generating; }
  const QList<InviteCodeItem>& items() const { return _items; }
  QPushButton* generateButton() const { return _generate; }
  // The rows of the list, in order (each a widget with the code, state and time).
  QList<QWidget*> rows() const;

 Q_SIGNALS:
  // After every change of the state (a load or a generation ended).
  void changed();

 private:
  QCoro::Task<> _load();
  QCoro::Task<> _onGenerate();
  std::unique_ptr<QWidget> _buildHeaderRow() const;
  std::unique_ptr<QWidget> _buildRow(const InviteCodeItem& item);
  void _copy(const QString& code);
  void _rebuild();

  std::shared_ptr<InviteService> _service;
  std::unique_ptr<ViewUtil> _view;
  QList<InviteCodeItem> _items;
  bool _loading = true;
  bool _generating = false;

  QStackedWidget* _listArea = nullptr;
  QWidget* _rowsHost = nullptr;
  QVBoxLayout* _rowsLayout = nullptr;
  QPushButton* _generate = nullptr;
  ProgressRing* _generateRing = nullptr;
};

// Shows the dialog over the window of `context`; completes when it closes.
APP_EXPORT QCoro::Task<> showInviteCodeDialog(QWidget* context, CloudServiceContext cloud);
