/*
 * Builds the labels and radio-button sections for export choices, and paints a path label
 * shortened to fit. A choice is known by its index throughout: the position in the label list is
 * what a section's callback receives.
 */
#include "page/component/common/export_choice_rows.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"

// The order matters, since callers get a chosen row as its index here: 0 is the first label, 3 the
// last.
QStringList exportQualityLabels() {
  return {QStringLiteral("最佳"), QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低")};
}

QStringList exportSizeLabels() {
  return {QStringLiteral("原图"), QStringLiteral("4000 px"), QStringLiteral("2000 px"), QStringLiteral("1000 px")};
}

QLabel* exportHeading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  // HexArgb writes the alpha into the colour name, which keeps a translucent colour translucent in
  // the style sheet.
  label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;")
                           .arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  return label;
}

void ElidedPathLabel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);  // the styled ground
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(10, 0, -10, 0);
  painter.setPen(palette().color(QPalette::WindowText));
  // Elided in the middle, so both the start of the path and the file name at its end stay
  // readable.
  painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width()));
}

// Appends its radios to the caller's vector without clearing it; the section owns them, so the
// pointers last only as long as it does.
QWidget* exportChoiceSection(QWidget* parent, const QString& label, const QStringList& choices,
                             std::function<void(int)> onChosen, std::vector<QRadioButton*>& buttons, bool wrap) {
  constexpr int kPerWrappedRow = 2;
  auto* section = new QWidget(parent);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(exportHeading(label, section));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(6);
  auto* group = new QButtonGroup(section);
  for (int i = 0; i < choices.size(); ++i) {
    auto* radio = new QRadioButton(choices[i], section);
    radio->setCursor(Qt::PointingHandCursor);
    group->addButton(radio);
    // clicked comes from the user's action and not from setChecked, so preselecting a radio does
    // not call onChosen.
    QObject::connect(radio, &QRadioButton::clicked, section, [onChosen, i] { onChosen(i); });
    // Wrapped, index 3 lands in row 3 / 2 = 1, column 3 % 2 = 1; unwrapped, it is row 0, column 3.
    grid->addWidget(radio, wrap ? i / kPerWrappedRow : 0, wrap ? i % kPerWrappedRow : i);
    buttons.push_back(radio);
  }
  // The first column after the radios takes all the spare width, which keeps them packed to the
  // left.
  grid->setColumnStretch(wrap ? kPerWrappedRow : static_cast<int>(choices.size()), 1);
  column->addLayout(grid);
  return section;
}
