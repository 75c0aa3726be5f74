/*
 * Builds the shell dialogs' widgets without a parent, so the caller owns each one until a layout
 * or dialog takes it. addDialogButton goes one step further: it hands its button to the dialog and
 * returns a plain pointer for connecting signals. appLogo reads the logo file on each call and
 * paints it through a rounded clip.
 */
#include "page/shell/shell_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>

#include "page/component/common/app_style.h"
#include "page/component/common/content_dialog.h"
#include "utils/app_install_paths.h"

namespace shell_widgets {

QPushButton* dialogButton(const QString& text, bool primary) {
  auto* button = new QPushButton(text);
  button->setObjectName(QString::fromLatin1(primary ? app_style_names::kFilledButton : app_style_names::kPlainButton));
  button->setFixedHeight(40);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

QPushButton* addDialogButton(ContentDialog& dialog, const QString& text, bool primary) {
  // The move below empties the unique_ptr, so the pointer to return is taken first.
  auto button = std::unique_ptr<QPushButton>(dialogButton(text, primary));
  QPushButton* raw = button.get();
  dialog.addAction(dialogActionSized(std::move(button)));
  return raw;
}

QLabel* textLabel(const QString& text, const QString& style) {
  auto* label = new QLabel(text);
  // Without this Qt guesses the format, and text that looks like markup would be rendered instead
  // of shown as typed.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  if (!style.isEmpty()) label->setStyleSheet(style);
  return label;
}

QFrame* framedCard() {
  auto* card = new QFrame;
  card->setObjectName(QStringLiteral("shellCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border off the widgets inside the card, which a bare rule would also
  // reach.
  card->setStyleSheet(QStringLiteral("#shellCard { border: 1px solid #3B3B3B; border-radius: 8px; background: rgba(255,255,255,8); }"));
  return card;
}

QFrame* divider(bool vertical) {
  auto* line = new QFrame;
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,26);"));
  if (vertical) {
    line->setFixedWidth(1);
  } else {
    line->setFixedHeight(1);
  }
  return line;
}


QPixmap appLogo(int width) {
  const QPixmap source(AppInstallPaths::current().resourcesFolder() + QStringLiteral("/assets/icons/logo.png"));
  if (source.isNull()) return {};
  const QPixmap scaled = source.scaledToWidth(width, Qt::SmoothTransformation);
  QPixmap rounded(scaled.size());
  // A new pixmap's pixels are uninitialised; the corners outside the clip stay transparent only
  // through this fill.
  rounded.fill(Qt::transparent);
  QPainter painter(&rounded);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  // The radius is an eighth of the width: 80 gives 10, 100 gives 12.5.
  clip.addRoundedRect(QRectF(rounded.rect()), width / 8.0, width / 8.0);
  painter.setClipPath(clip);
  painter.drawPixmap(0, 0, scaled);
  return rounded;
}

}  // namespace shell_widgets
