#include "pick_photo/page/settings/pp_settings_tab_bar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const char* const kTabLabels[] = {"基础设置", "安全设置", "套餐设置"};

QString tabStyle(bool selected) {
  const QString colour = selected ? QColor::fromRgba(PpSettingsTabBar::kSelectedColour).name(QColor::HexArgb)
                                  : QStringLiteral("rgba(255, 255, 255, 140)");
  const QString border = selected ? colour : QStringLiteral("transparent");
  return QStringLiteral(
             "QPushButton { color: %1; font-size: 15pt; font-weight: %2; background: transparent; border: none;"
             " border-bottom: 2px solid %3; padding: 0 0 8px 0; }")
      .arg(colour, selected ? QStringLiteral("600") : QStringLiteral("400"), border);
}

}  // namespace

PpSettingsTabBar::PpSettingsTabBar(int selectedIndex, std::function<void(int)> onTap, QWidget* parent)
    : QWidget(parent), _selected(selectedIndex), _onTap(std::move(onTap)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(20);
  for (int index = 0; index < static_cast<int>(std::size(kTabLabels)); ++index) {
    auto* tab = new QPushButton(QString::fromUtf8(kTabLabels[index]), this);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setFocusPolicy(Qt::NoFocus);
    tab->setFlat(true);
    connect(tab, &QPushButton::clicked, this, [this, index] {
      if (_onTap) _onTap(index);
    });
    row->addWidget(tab);
    _tabs.push_back(tab);
  }
  row->addStretch();
  _style();
}

void PpSettingsTabBar::setSelectedIndex(int index) {
  _selected = index;
  _style();
}

void PpSettingsTabBar::_style() {
  for (std::size_t i = 0; i < _tabs.size(); ++i) _tabs[i]->setStyleSheet(tabStyle(static_cast<int>(i) == _selected));
}
