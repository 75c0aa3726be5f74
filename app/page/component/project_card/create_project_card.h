// The new-project card at the head of a project grid: a button filling its cell with a plus icon above
// "创建项目", both scaled by the cell's width / 200; or the fixed 220 × 220 card of the other tools' panes.
#pragma once

#include <QAbstractButton>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class QLabel;

class APP_EXPORT CreateProjectCard : public QAbstractButton {
  Q_OBJECT

 public:
  CreateProjectCard(QSizeF cell, std::function<void()> onClick, QWidget* parent = nullptr);
  // 220 × 220, a plus icon of 24 and the text in the default font size, 10 apart.
  static std::unique_ptr<CreateProjectCard> fixedSize(std::function<void()> onClick);

  QLabel* label() const { return _label; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Look {
    QSizeF size;
    double iconSize = 24;
    double spacing = 10;
    std::optional<int> fontPixelSize;  // none: the default size
  };
  CreateProjectCard(const Look& look, std::function<void()> onClick);

  QLabel* _label = nullptr;
};

// The empty state of a project pane: a 200 × 200 dashed square with a plus icon (dashes and fill brighten
// under the pointer); a click creates a project.
class APP_EXPORT DashedCreateSquare : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kSide = 200;

  explicit DashedCreateSquare(std::function<void()> onClick, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
