/*
 * Lays out one push button per label over a painted rounded bar and styles the current one
 * differently. A press only reports its index through the callback; the highlight moves when the
 * owner calls setState with the new index.
 */
#include "optimal_group_photo/tools/ogp_segmented_switch.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

OgpSegmentedSwitch::OgpSegmentedSwitch(QStringList labels, QWidget* parent) : QWidget(parent) {
  setFixedHeight(kHeight);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  for (int i = 0; i < labels.size(); ++i) {
    auto* segment = new QPushButton(labels[i], this);
    segment->setFocusPolicy(Qt::NoFocus);
    // The labels' own widths are ignored, so the equal stretch given below makes all segments
    // equally wide however long their texts are.
    segment->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    connect(segment, &QPushButton::clicked, this, [this, i] {
      // Called through a copy, because the callback may call setState, which replaces _onPick
      // while it is still running.
      const auto pick = _onPick;
      // Pressing the segment that is already current reports nothing.
      if (pick && i != _current) pick(i);
    });
    row->addWidget(segment, 1);
    _segments.push_back(segment);
  }
  _restyle();
}

void OgpSegmentedSwitch::setState(int current, bool enabled, std::function<void(int)> onPick) {
  // Set before _restyle, which reads it. An index outside the segments leaves none highlighted.
  _current = current;
  _onPick = std::move(onPick);
  for (QPushButton* segment : _segments) {
    segment->setEnabled(enabled);
    segment->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  _restyle();
}

void OgpSegmentedSwitch::_restyle() {
  for (std::size_t i = 0; i < _segments.size(); ++i) {
    const bool on = static_cast<int>(i) == _current;
    _segments[i]->setStyleSheet(
        on ? QStringLiteral("QPushButton { background: rgba(255,255,255,0.16); color: #FFFFFF; border: none;"
                            " border-radius: 6px; font-size: 12px; font-weight: 600; }")
           : QStringLiteral("QPushButton { background: transparent; color: rgba(255,255,255,0.6); border: none;"
                            " border-radius: 6px; font-size: 12px; }"
                            " QPushButton:hover:enabled { color: #FFFFFF; background: rgba(255,255,255,0.06); }"
                            " QPushButton:disabled { color: rgba(255,255,255,0.3); }"));
  }
}

void OgpSegmentedSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 15));
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
