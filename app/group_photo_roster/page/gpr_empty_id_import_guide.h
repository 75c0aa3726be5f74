// What the single-photo column shows while the project has a group photo but no single photo yet: the
// work flow as three cards joined by pulsing arrows, each card opening the single-photo import menu, and
// how imported photos get their names. While a roster task runs it is dimmed and still.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

#include "app_export.h"

class AppFlyoutController;
class QLabel;
class QVariantAnimation;

// One card of the flow: an icon above its text, in a filled box or a dashed outline.
class APP_EXPORT GprFlowCard : public QFrame {
  Q_OBJECT

 public:
  enum class Icon { groupPhoto, singlePhotos, roster };
  GprFlowCard(Icon icon, const QString& text, bool dashed, QWidget* parent = nullptr);

  void setDimmed(bool dimmed);
  bool dimmed() const { return _dimmed; }
  QString text() const { return _text; }
  bool dashed() const { return _dashed; }

 Q_SIGNALS:
  void pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Icon _icon;
  QString _text;
  bool _dashed;
  bool _dimmed = false;
};

// A chevron pointing right at the opacity it is given.
class APP_EXPORT GprFlowArrow : public QWidget {
  Q_OBJECT

 public:
  explicit GprFlowArrow(QWidget* parent = nullptr);
  void setOpacity(double opacity);
  double opacity() const { return _opacity; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _opacity = 1;
};

class APP_EXPORT GprEmptyIdImportGuide : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFlowPeriodMs = 1600;  // one way; the arrows pulse forward and back
  static constexpr double kArrowLowOpacity = 0.28;
  static constexpr double kDimmedArrowOpacity = 0.25;

  using MenuControllers = std::array<AppFlyoutController*, 3>;
  // Gets the controller of the pressed card and the card to anchor the import menu at.
  using OnCardTap = std::function<void(AppFlyoutController& controller, QWidget& card)>;

  GprEmptyIdImportGuide(bool flowActive, MenuControllers menuControllers, OnCardTap onCardTap, QWidget* parent = nullptr);
  ~GprEmptyIdImportGuide() override;

  // Active: the arrows pulse from the animation's start and the cards take presses. Inactive: dimmed and still.
  void setFlowActive(bool active);
  bool flowActive() const { return _flowActive; }

  const std::array<GprFlowCard*, 3>& cards() const { return _cards; }
  const std::array<GprFlowArrow*, 2>& arrows() const { return _arrows; }
  // The pulse: a time inside its run of two periods (forward, then back) sets the arrows' opacity.
  QVariantAnimation* flowAnimation() const { return _flow; }

 private:
  QWidget* _buildFlowRow();
  QWidget* _buildInstructions();
  void _applyOpacity();

  bool _flowActive;
  MenuControllers _menuControllers;
  OnCardTap _onCardTap;
  std::array<GprFlowCard*, 3> _cards{};
  std::array<GprFlowArrow*, 2> _arrows{};
  std::vector<QLabel*> _lines;  // the instructions, drawn fainter when dimmed
  QFrame* _instructions = nullptr;
  QVariantAnimation* _flow = nullptr;
};

// The arrows' opacity at a point of the pulse (0 … 1 forward, 1 … 2 back), eased in and out.
APP_EXPORT double gprFlowArrowOpacity(double phase);
