// A row of equal tabs, 28 px high. Filled: the selected one white on white at alpha 0.1, the others in the
// secondary colour, lighter when hovered; optionally a glyph before each title. Outlined: the selected one
// framed, white at alpha 0.8, the mark moving to a new tab over 150 ms on the given clock.
#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/page/painters/pr_tab_glyph_painter.h"
#include "utils/app_clock.h"

enum class PrTabStyle { Filled, Outlined };

struct PrTabRowLook {
  static PrTabRowLook outlined() {
    PrTabRowLook look;
    look.style = PrTabStyle::Outlined;
    return look;
  }

  PrTabStyle style = PrTabStyle::Filled;
  int gap = 0;           // px between neighbouring tabs
  int cornerRadius = 0;  // of a filled tab
  int fontPx = 12;
  std::vector<PrTabGlyph> glyphs;  // one per tab, or none at all
};

// How far the mark has moved to the newly selected tab, 0..1, `elapsedMs` after the change.
APP_EXPORT double prTabMarkProgress(qint64 elapsedMs);

class APP_EXPORT PrTabRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMarkAnimationMs = 150;

  PrTabRow(QStringList titles, std::function<void(int)> onSelect, PrTabRowLook look = {},
           std::shared_ptr<AppClock> clock = nullptr, QWidget* parent = nullptr);
  ~PrTabRow() override;
  void setSelected(int index);
  int selected() const { return _selected; }
  QRect tabRect(int index) const;
  // The strength of a tab's mark, 1 for the selected tab once the change has played out.
  double markStrength(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int tabAt(QPoint position) const;
  double markProgress() const;
  void scheduleTick();
  void paintOutlined(QPainter& painter) const;
  void paintFilled(QPainter& painter) const;
  void paintTitle(QPainter& painter, int index, QColor colour) const;

  QStringList _titles;
  std::function<void(int)> _onSelect;
  PrTabRowLook _look;
  std::shared_ptr<AppClock> _clock;
  int _selected = 0;
  int _hovered = -1;
  int _previous = -1;
  qint64 _changedAtMs = 0;
  std::unique_ptr<AppTimer> _tick;
};
