// The collapsible sections every adjustment panel is built of: a 50 px header (chevron, title, optional
// reset), the body shown only while open, and a divider. The open flags live in the panel's map.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "app_export.h"

using PrSectionMap = QHash<QString, bool>;

class APP_EXPORT PrSectionHeader : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 50;
  static constexpr int kMargin = 15;
  static constexpr int kResetSize = 14;

  PrSectionHeader(QString title, std::function<void()> onTap, QWidget* parent = nullptr);

  // The reset action, or none for a section at its initial values; while disabled it is shown but inert.
  void setReset(std::function<void()> onReset, bool disabled);
  void setExpanded(bool expanded);
  bool hasReset() const { return static_cast<bool>(_onReset); }
  bool expanded() const { return _expanded; }
  QRect resetRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QString _title;
  std::function<void()> _onTap;
  std::function<void()> _onReset;
  bool _resetDisabled = false;
  bool _expanded = false;
  bool _resetHovered = false;
};

// A header that flips `key` in `sections` and then calls `onToggled`.
APP_EXPORT std::unique_ptr<PrSectionHeader> buildPrSectionHeaderFromMap(PrSectionMap& sections, const QString& key,
                                                                        const QString& title,
                                                                        std::function<void()> onToggled);
// The body's frame: 15 px at the sides, 10 above and 30 below; hidden (no space) while closed.
APP_EXPORT std::unique_ptr<QWidget> buildPrSectionBody(std::unique_ptr<QWidget> child);
APP_EXPORT std::unique_ptr<QWidget> buildPrSectionDivider();
