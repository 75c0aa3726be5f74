/*
 * Builds the name dialog and switches it between editable and busy. The button, and Enter if the
 * options ask for it, end in the same confirmed signal; the dialog neither checks the name nor
 * closes itself on it. Whoever listens reads enteredName() and isChecked(), brackets its work with
 * setBusy, and calls closeDialog() when done. Cancel closes directly.
 */
#include "page/component/project_card/project_name_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr int kConfirmRingSide = 18;
constexpr int kFieldHeight = 40;

std::unique_ptr<QPushButton> actionButton(const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(styleName);
  button->setFixedHeight(38);
  button->setFocusPolicy(Qt::NoFocus);  // the field keeps the focus and its Enter
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The colour is written with its alpha first, so white becomes "#ffffffff" and a translucent
// secondary colour keeps its transparency in the style sheet.
void tintCheckBoxLabel(QCheckBox* box) {
  const QColor colour = box->isChecked() ? QColor(Qt::white) : QColor::fromRgba(app_style::kSecondaryText);
  box->setStyleSheet(QStringLiteral("QCheckBox { color: %1; }").arg(colour.name(QColor::HexArgb)));
}

}  // namespace

// The confirm text is copied, not moved, because the button below still needs it from the options
// and setBusy restores it later.
ProjectNameDialog::ProjectNameDialog(ProjectNameDialogOptions options, QWidget* parent)
    : ContentDialog(parent), _confirmText(options.confirmText) {
  setTitle(options.title, 20);
  setBounds(options.maxWidth, std::nullopt);

  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* label = new QLabel(QStringLiteral("项目名称"), body.get());
  column->addWidget(label);
  _field = new QLineEdit(body.get());
  _field->setPlaceholderText(QStringLiteral("输入项目名称"));
  _field->setFixedHeight(kFieldHeight);
  _field->setText(options.initialName);
  label->setBuddy(_field);
  column->addWidget(_field);
  if (!options.checkBoxText.isEmpty()) {
    _checkBox = new QCheckBox(options.checkBoxText, body.get());
    _checkBox->setChecked(true);
    _checkBox->setFocusPolicy(Qt::NoFocus);  // the field keeps the focus and its Enter
    _checkBox->setCursor(Qt::PointingHandCursor);
    // The box was ticked before the signal was connected, so the first tint has to be applied by
    // hand.
    tintCheckBoxLabel(_checkBox);
    connect(_checkBox, &QCheckBox::toggled, _checkBox, [box = _checkBox] { tintCheckBoxLabel(box); });
    column->addSpacing(4);
    column->addWidget(_checkBox);
  }
  if (options.extra) {
    // Ownership passes from the options to the body when the layout adds the view; the member is
    // only a pointer for setBusy and the accessor.
    _extra = options.extra.release();
    column->addSpacing(8);
    column->addWidget(_extra);
  }
  setBody(std::move(body));
  // The dialog hands the focus it gets on opening to the field.
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(_field);
  // A disabled field receives no keys, so Enter cannot confirm a second time while the dialog is
  // busy.
  if (options.enterConfirms) connect(_field, &QLineEdit::returnPressed, this, &ProjectNameDialog::confirmed);

  auto cancel = actionButton(QStringLiteral("取消"), app_style_names::kPlainButton);
  // The plain pointer has to be taken now, as the unique_ptr is moved into addAction at the end.
  _cancel = cancel.get();
  connect(_cancel, &QPushButton::clicked, this, &ProjectNameDialog::closeDialog);
  auto confirm = actionButton(options.confirmText, app_style_names::kFilledButton);
  _confirm = confirm.get();
  connect(_confirm, &QPushButton::clicked, this, &ProjectNameDialog::confirmed);
  // The ring lies in a layout inside the button itself, so it appears centred where the text was.
  auto* ringRow = new QHBoxLayout(_confirm);
  ringRow->setContentsMargins(0, 0, 0, 0);
  _ring = new ProgressRing(_confirm);
  _ring->setFixedSize(kConfirmRingSide, kConfirmRingSide);
  _ring->setStrokeWidth(2);
  _ring->hide();
  ringRow->addWidget(_ring, 0, Qt::AlignCenter);
  addAction(dialogActionSized(std::move(cancel)));
  addAction(dialogActionSized(std::move(confirm)));
}

// Can be called repeatedly with the same value. The check box and the extra view exist only if the
// options asked for them, hence the null checks.
void ProjectNameDialog::setBusy(bool busy) {
  _busy = busy;
  _field->setEnabled(!busy);
  if (_checkBox) _checkBox->setEnabled(!busy);
  if (_extra) _extra->setEnabled(!busy);
  _cancel->setEnabled(!busy);
  _confirm->setEnabled(!busy);
  _confirm->setText(busy ? QString() : _confirmText);
  _ring->setVisible(busy);
}

// "  a b " gives "a b", and a field of blanks gives an empty string.
QString ProjectNameDialog::enteredName() const { return _field->text().trimmed(); }

bool ProjectNameDialog::isChecked() const { return _checkBox != nullptr && _checkBox->isChecked(); }

void ProjectNameDialog::closeDialog() { DialogRoute::finishOf(this); }

// False both before the dialog is held by a route and once that route has finished.
bool ProjectNameDialog::isOpen() const {
  const DialogRoute* route = DialogRoute::of(this);
  return route != nullptr && !route->isFinished();
}
