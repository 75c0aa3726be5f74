/*
 * Builds the dialog content for typing an output size and turns it into a stored choice.
 * Keystrokes and lock clicks go to the size form, and showFields() then copies the form's texts
 * and lock state back into the widgets, so the form is the one source for what is shown. The
 * controller hears of a size only from save(), once the form has accepted it; until then the edits
 * stay in the dialog. showJigsawSizeDialog() wraps the content in a common dialog and awaits it.
 */
#include "jigsaw/page/jigsaw_size_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/dialog_route.h"
#include "utils/view_util.h"

namespace {

// The validator in sizeField() spells the same limit in its pattern, so the two have to change
// together.
constexpr int kFieldDigits = 6;

// A 40-pixel box holding the digits field and its suffix; the field is returned, the box is its parent.
QLineEdit* sizeField(const QString& suffix, QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("jigsawSizeBox"));
  box->setFixedHeight(40);
  box->setStyleSheet(QStringLiteral("#jigsawSizeBox { background: #1E1E20; border: 1px solid #3C3C40; border-radius: 4px; }"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(10, 0, 10, 0);
  auto* field = new QLineEdit(box);
  field->setMaxLength(kFieldDigits);
  // The pattern accepts zero digits, so a field can be emptied while typing and the form's edit
  // calls must expect an empty text.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), field));
  field->setFrame(false);
  field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; font-size: 13px; }"));
  auto* unit = new QLabel(suffix, box);
  unit->setStyleSheet(QStringLiteral("color: rgba(255,255,255,128); font-size: 12px;"));
  row->addWidget(field, 1);
  row->addWidget(unit);
  return field;
}

// A padlock, shut or open, drawn: the app's icon font is not installed everywhere.
QIcon lockIcon(bool shut, double opacity) {
  // Drawn at 32 pixels and shown at 16, so the icon has pixels to spare on a display scaled to 200
  // %.
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity);
  painter.setPen(QPen(Qt::white, 2.4));
  painter.setBrush(Qt::NoBrush);
  // Arc angles count sixteenths of a degree, so this is the upper half of the ellipse. It ends at
  // half the box's height: 5 + 7 = 12 when shut, 2 + 7 = 9 when open, which is where the legs
  // below start.
  painter.drawArc(QRectF(10, shut ? 5 : 2, 12, 14), 0, 180 * 16);
  painter.drawLine(QPointF(10, shut ? 12 : 9), QPointF(10, 15));
  // The open padlock has no right leg, which leaves a gap between its bow at 9 and the body at 15.
  if (shut) painter.drawLine(QPointF(22, 12), QPointF(22, 15));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(7, 15, 18, 13), 2, 2);
  return QIcon(pixmap);
}

}  // namespace

JigsawSizeDialogContent::JigsawSizeDialogContent(JigsawToolController& controller, ViewUtil* viewUtil, QWidget* parent)
    : QWidget(parent), _controller(controller), _viewUtil(viewUtil), _form(controller.state()) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(30, 20, 30, 20);
  column->setSpacing(20);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  _widthField = sizeField(QStringLiteral("宽"), this);
  _heightField = sizeField(QStringLiteral("高"), this);
  _lock = new QToolButton(this);
  _lock->setFixedSize(36, 36);
  _lock->setIconSize(QSize(16, 16));
  _lock->setAutoRaise(true);
  _lock->setCursor(Qt::PointingHandCursor);
  // sizeField() returned the inner field, so its parent, the box, is what goes into the row.
  row->addWidget(_widthField->parentWidget(), 1);
  row->addWidget(_lock);
  row->addWidget(_heightField->parentWidget(), 1);
  column->addLayout(row);
  _save = new QPushButton(QStringLiteral("保存"), this);
  _save->setFixedHeight(34);
  _save->setCursor(Qt::PointingHandCursor);
  _save->setStyleSheet(QStringLiteral("QPushButton { background: #00E64B; color: #111; border: none; border-radius: 4px;"
                                      " font-size: 13px; }"));
  column->addWidget(_save);
  column->addStretch(1);

  // textEdited fires for the user's own edits only, not for the form's updates of a field.
  connect(_widthField, &QLineEdit::textEdited, this, [this](const QString& text) {
    // An edit may also change the other side's text in the form, so both fields are shown again.
    _form.editWidth(text);
    showFields();
  });
  connect(_heightField, &QLineEdit::textEdited, this, [this](const QString& text) {
    _form.editHeight(text);
    showFields();
  });
  connect(_lock, &QToolButton::clicked, this, [this] {
    // A refusal comes back as a text and is only a warning; the icon is redrawn from the form
    // either way.
    if (const std::optional<QString> refused = _form.toggleLock()) warn(*refused, false);
    showFields();
  });
  connect(_save, &QPushButton::clicked, this, &JigsawSizeDialogContent::save);
  showFields();
}

void JigsawSizeDialogContent::showFields() {
  // Setting a field moves its cursor to the end; the user's own field keeps it where it was typed.
  for (auto [field, text] : {std::pair{_widthField, _form.widthText()}, std::pair{_heightField, _form.heightText()}}) {
    if (field->text() == text) continue;
    field->setText(text);
  }
  // A ratio that can't be adjusted only dims the icon. The button stays enabled, so a click still
  // reaches toggleLock() and a refusal can be explained.
  _lock->setIcon(lockIcon(_form.locked(), _form.ratioAdjustable() ? 1.0 : 0.3));
}

void JigsawSizeDialogContent::warn(const QString& title, bool error) {
  // Without a ViewUtil the message is dropped; the caller's flow does not depend on it.
  if (_viewUtil)
    _viewUtil->showInfoBar(InfoBarOptions{QString(), title, error ? InfoBarSeverity::Error : InfoBarSeverity::Warning, {}});
}

void JigsawSizeDialogContent::save() {
  const std::expected<QSize, QString> size = _form.save();
  // On an error nothing is stored and the dialog stays open with the typed texts.
  if (!size) return warn(size.error(), true);
  showFields();
  _controller.storeChosenSize(*size);
  // Comes last: the size must be with the controller before the dialog is finished.
  DialogRoute::finishOf(this);
}

QCoro::Task<> showJigsawSizeDialog(QWidget* context, JigsawToolController& controller, ViewUtil* viewUtil) {
  CommonDialogOptions options;
  options.width = JigsawSizeDialogContent::kWidth;
  options.height = JigsawSizeDialogContent::kHeight;
  options.title = QStringLiteral("尺寸设置");
  options.headerColor = QColor::fromRgba(0xFF272729);
  options.draggable = true;
  auto dialog = std::make_unique<CommonDialog>(std::move(options),
                                               std::make_unique<JigsawSizeDialogContent>(controller, viewUtil));
  // The content keeps a reference to the controller and the ViewUtil pointer, so both must outlive
  // the open dialog.
  co_await showCommonDialog(context, std::move(dialog));
}
