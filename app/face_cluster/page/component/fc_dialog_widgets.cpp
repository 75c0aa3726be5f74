/*
 * Small builders for the widgets that dialogs repeat: buttons, labels, radio rows and see-through
 * scroll areas. The raw pointers they return are for access only; the dialog or the parent widget
 * owns the objects.
 */
#include "face_cluster/page/component/fc_dialog_widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>

#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"

namespace fc_dialog_widgets {

QPushButton* addDialogButton(ContentDialog& dialog, const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setCursor(Qt::PointingHandCursor);
  // Read before the move, because `button` is empty once the dialog has it.
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

QString textStyle(QRgb colour, int pixelSize) {
  // The colour is written as #AARRGGBB, the order in which Qt style sheets read eight digits. For
  // example, 0x80FF0000 at size 12 gives "color: #80ff0000; font-size: 12px;".
  return QStringLiteral("color: %1; font-size: %2px; background: transparent;")
      .arg(QColor::fromRgba(colour).name(QColor::HexArgb))
      .arg(pixelSize);
}

QLabel* secondaryLabel(const QString& text, QWidget* parent, int pixelSize) {
  auto* label = new QLabel(text, parent);
  label->setStyleSheet(textStyle(app_style::kSecondaryText, pixelSize));
  return label;
}

std::vector<QRadioButton*> addRadioRow(QWidget* parent, const QStringList& labels, std::function<void(int)> onChosen) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(16);
  auto* group = new QButtonGroup(row);
  std::vector<QRadioButton*> buttons;
  for (int index = 0; index < labels.size(); ++index) {
    auto* button = new QRadioButton(labels[index], row);
    // The button's id in the group is its position in `labels`, the same number that `onChosen`
    // receives. No button starts checked.
    group->addButton(button, index);
    layout->addWidget(button);
    // `clicked` does not fire on `setChecked`, so a caller can preset a choice without triggering
    // `onChosen`. Clicking the checked button again does call it again, and the function must not
    // be empty.
    QObject::connect(button, &QRadioButton::clicked, row, [onChosen, index] { onChosen(index); });
    buttons.push_back(button);
  }
  layout->addStretch(1);
  // A parent without a layout still owns the row, but the caller then has to place it.
  if (parent->layout() != nullptr) parent->layout()->addWidget(row);
  return buttons;
}

QPushButton* sizedButton(const QString& text, const char* styleName, QWidget* parent, int width, int height) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setFixedSize(width, height);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

void makeTransparent(QScrollArea& scroll) {
  // The first selector covers the scroll area and the second its content, which is a child of the
  // viewport. The viewport between them is handled by the next call.
  scroll.setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  scroll.viewport()->setAutoFillBackground(false);
}

}  // namespace fc_dialog_widgets
