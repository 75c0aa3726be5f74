// The fields that the package form and the template form share, top to bottom, each under its label:
// "套餐名称", "照片张数" (a count, unit "张"), "附赠服务" (one chip per service with a round remove button at
// its corner, then "+添加"), "套餐价格" and "划线价格" (yuan amounts after "¥"). Reading them checks the name,
// the count and the price in that order and names the first fault.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "app_export.h"

class QPushButton;
class QToolButton;
class QVBoxLayout;
class SettingsTextBox;
struct PpUpsellPackageFields;
struct PpUpsellTemplate;

struct PpPackageFormValues {
  QString name;
  std::int64_t photoCount = 0;
  QStringList services;
  std::int64_t priceCents = 0;
  std::optional<std::int64_t> strikePriceCents;

  APP_EXPORT static PpPackageFormValues of(const PpUpsellPackageFields& package);
  APP_EXPORT static PpPackageFormValues of(const PpUpsellTemplate& tpl);
};

// One service of the form with its remove button.
class APP_EXPORT PpServiceChip : public QWidget {
  Q_OBJECT

 public:
  PpServiceChip(const QString& service, QWidget* parent = nullptr);
  QString service() const { return _service; }
  QToolButton* removeButton() const { return _remove; }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void removeRequested(const QString& service);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString _service;
  QToolButton* _remove = nullptr;
};

class APP_EXPORT PpPackageFormFields : public QWidget {
  Q_OBJECT

 public:
  // Filled from `start`: the count empty at 0 or below, the price empty below a cent, the strike price
  // empty when none or below a cent.
  explicit PpPackageFormFields(const PpPackageFormValues& start, QWidget* parent = nullptr);

  // What the fields hold, or the warning of the first fault: "请填写套餐名称", "照片张数无效", "套餐价格无效".
  // An empty or unreadable count is 0 and an unreadable price 0; an empty strike price is none.
  std::expected<PpPackageFormValues, QString> read() const;

  SettingsTextBox* nameBox() const { return _name; }
  SettingsTextBox* photoCountBox() const { return _photoCount; }
  SettingsTextBox* priceBox() const { return _price; }
  SettingsTextBox* strikeBox() const { return _strike; }
  QPushButton* addServiceButton() const { return _addService; }
  const std::vector<PpServiceChip*>& serviceChips() const { return _chips; }
  const QStringList& services() const { return _services; }

 private:
  QCoro::Task<> _askService();
  void _removeService(const QString& service);
  void _showServices();

  SettingsTextBox* _name = nullptr;
  SettingsTextBox* _photoCount = nullptr;
  SettingsTextBox* _price = nullptr;
  SettingsTextBox* _strike = nullptr;
  QWidget* _chipArea = nullptr;
  QPushButton* _addService = nullptr;
  QStringList _services;
  std::vector<PpServiceChip*> _chips;
};

// A label above the form's control.
APP_EXPORT QVBoxLayout* ppFormLabelledRow(QVBoxLayout* column, const QString& label, QWidget* owner);
