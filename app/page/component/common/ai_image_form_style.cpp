/*
 * Builds the input boxes and buttons the AI image forms share, each handed to the caller as a
 * unique_ptr with its height and placeholder already set. Handlers are optional and are connected
 * with the new widget as context, so a connection ends with its widget. The prompt box also claims
 * typed characters before shortcuts see them.
 */
#include "page/component/common/ai_image_form_style.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "page/component/common/app_style.h"

namespace {

// Works on a copy of the widget's palette, so the other colour roles keep their values.
void placeholderIn(QWidget& widget) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::PlaceholderText, AiImageFormStyle::placeholderColor());
  widget.setPalette(palette);
}

}  // namespace

AiImagePromptBox::AiImagePromptBox(QWidget* parent) : QPlainTextEdit(parent) {}

QColor AiImageFormStyle::placeholderColor() { return QColor::fromRgba(app_style::kPlaceholderText); }

bool AiImagePromptBox::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift and the keypad flag still count as typing: Shift+A is claimed here, while Ctrl+A goes
    // on to the base class.
    const bool plainModifiers = (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    if (plainModifiers && !key->text().isEmpty() && key->text().at(0).isPrint()) {
      // Accepting the override makes Qt deliver the key as an ordinary press instead of triggering
      // a matching shortcut.
      event->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(event);
}

std::unique_ptr<QLineEdit> AiImageFormStyle::inputBox(const QString& placeholder, bool masked,
                                                      std::function<void(const QString&)> onChanged) {
  auto box = std::make_unique<QLineEdit>();
  box->setPlaceholderText(placeholder);
  box->setFixedHeight(kControlHeight);
  if (masked) box->setEchoMode(QLineEdit::Password);
  placeholderIn(*box);
  // textEdited fires for user edits only, so filling the box with setText does not call the
  // handler.
  if (onChanged) QObject::connect(box.get(), &QLineEdit::textEdited, box.get(), std::move(onChanged));
  return box;
}

QFont AiImageFormStyle::promptFont() {
  QFont font;
  font.setPixelSize(13);
  return font;
}

std::unique_ptr<AiImagePromptBox> AiImageFormStyle::promptBox(bool enabled, std::function<void(const QString&)> onChanged) {
  auto box = std::make_unique<AiImagePromptBox>();
  box->setPlaceholderText(QStringLiteral("描述选区内要生成的内容…"));
  box->setFont(promptFont());
  placeholderIn(*box);
  // 13 * 1.45 = 18.85 rounds to 19, giving heights from 126 (6 lines) to 164 (8 lines).
  const int lineHeight = qRound(13 * 1.45);
  box->setMinimumHeight(lineHeight * 6 + 12);
  box->setMaximumHeight(lineHeight * 8 + 12);
  QTextBlockFormat format;
  format.setLineHeight(145, QTextBlockFormat::ProportionalHeight);
  QTextCursor(box->document()).setBlockFormat(format);
  box->setReadOnly(!enabled);
  box->setEnabled(enabled);
  if (onChanged) {
    AiImagePromptBox* raw = box.get();
    // Unlike textEdited above, textChanged also fires when code replaces the text.
    QObject::connect(raw, &QPlainTextEdit::textChanged, raw, [raw, onChanged] { onChanged(raw->toPlainText()); });
  }
  return box;
}

std::unique_ptr<QPushButton> AiImageFormStyle::button(std::function<void()> onPressed) {
  auto button = std::make_unique<QPushButton>(QStringLiteral("取消重绘"));
  button->setObjectName(QLatin1String(app_style_names::kPlainButton));
  button->setFixedHeight(kControlHeight);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  if (onPressed) QObject::connect(button.get(), &QPushButton::clicked, button.get(), std::move(onPressed));
  return button;
}

std::unique_ptr<QPushButton> AiImageFormStyle::filledButton(const QString& content, std::function<void()> onPressed) {
  auto button = std::make_unique<QPushButton>(content);
  button->setObjectName(QLatin1String(app_style_names::kFilledButton));
  button->setFixedHeight(kControlHeight);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Must come before the connect, which moves the handler away.
  button->setEnabled(static_cast<bool>(onPressed));
  if (onPressed) QObject::connect(button.get(), &QPushButton::clicked, button.get(), std::move(onPressed));
  return button;
}
