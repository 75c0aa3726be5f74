/*
 * Builds the dialog box as one column of title, body and action row, and fills those parts as
 * content arrives. The title and the action row start hidden, so they take no room until they have
 * something to show. A text body ends up in the same slot as a ready-made view, and a styled
 * button in the same row as any other action. Widgets handed over as unique_ptr are released into
 * a layout, whose parent widget then owns them.
 */
#include "page/component/common/content_dialog.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"

namespace {

constexpr int kPadding = 24;
constexpr int kActionHeight = 40;

}  // namespace

ContentDialog::ContentDialog(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("contentDialog"));
  setAttribute(Qt::WA_StyledBackground);
  // The id selector keeps the border and background off the child widgets, which would inherit a
  // bare rule.
  setStyleSheet(QStringLiteral("#contentDialog { background: #272729; border: 1px solid #3B3B3B; border-radius: 8px; }"));
  setFocusPolicy(Qt::StrongFocus);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(24);
  shadow->setOffset(0, 6);
  shadow->setColor(QColor(0, 0, 0, 120));
  setGraphicsEffect(shadow);

  _layout = new QVBoxLayout(this);
  _layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  _layout->setSpacing(16);
  _title = new QLabel(this);
  _title->setObjectName(app_style_names::kDialogTitle);
  _title->setWordWrap(true);
  _title->hide();
  _layout->addWidget(_title);
  _actionRow = new QWidget(this);
  _actionLayout = new QHBoxLayout(_actionRow);
  _actionLayout->setContentsMargins(0, 8, 0, 0);
  _actionLayout->setSpacing(8);
  _actionRow->hide();
  _layout->addWidget(_actionRow);
  setBounds(QWIDGETSIZE_MAX, std::nullopt);
}

void ContentDialog::setTitle(const QString& title, int fontPixelSize) {
  _title->setText(title);
  QFont font = _title->font();
  font.setPixelSize(fontPixelSize);
  font.setWeight(QFont::DemiBold);
  _title->setFont(font);
  // An empty title is hidden, so the column drops both its line and the spacing next to it.
  _title->setVisible(!title.isEmpty());
}

QString ContentDialog::title() const { return _title->text(); }

void ContentDialog::setBody(std::unique_ptr<QWidget> body) {
  if (_body != nullptr) {
    _layout->removeWidget(_body);
    _body->hide();
    // Deletion waits for the event loop, so a body can be replaced from a handler of one of its
    // own widgets.
    _body->deleteLater();
  }
  _body = body.release();
  // The action row's index is looked up on each call, so the body lands between title and actions.
  // A null body leaves the slot empty.
  if (_body != nullptr) _layout->insertWidget(_layout->indexOf(_actionRow), _body, 1);
}

void ContentDialog::setBodyText(const QString& text) {
  auto label = std::make_unique<QLabel>();
  label->setObjectName(app_style_names::kDialogBody);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
  label->setFont(font);
  // Line height 1.5 through the rich-text engine; the text itself stays plain.
  label->setTextFormat(Qt::RichText);
  // Escaping comes before the line breaks are put in, or the tags would be escaped too: "a<b",
  // newline, "c" becomes "a&lt;b<br>c".
  label->setText(QStringLiteral("<div style=\"line-height:150%;\">%1</div>")
                     .arg(text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))));
  label->setAccessibleName(text);
  setBody(std::move(label));
}

void ContentDialog::addAction(std::unique_ptr<QWidget> action) {
  // Equal stretch factors share the row's width evenly among the actions.
  _actionLayout->addWidget(action.release(), 1);
  _actionRow->show();
}

void ContentDialog::setBounds(int maxWidth, std::optional<int> maxHeight) {
  setMaximumSize(maxWidth, maxHeight.value_or(QWIDGETSIZE_MAX));
}

QSize ContentDialog::sizeHint() const {
  const QSize hint = QFrame::sizeHint();
  // Without a width bound the layout's own hint stands; a height bound alone does not change it.
  if (maximumWidth() >= QWIDGETSIZE_MAX) return hint;
  const int width = maximumWidth();
  const int height = hasHeightForWidth() ? heightForWidth(width) : hint.height();
  return {width, std::min(height, maximumHeight())};
}

QPushButton* ContentDialog::addStyledAction(const QString& text, const char* styleName) {
  auto button = std::make_unique<QPushButton>(text);
  button->setObjectName(QString::fromLatin1(styleName));
  button->setCursor(Qt::PointingHandCursor);
  button->setFixedHeight(38);
  QPushButton* raw = button.get();
  addAction(dialogActionSized(std::move(button)));
  return raw;
}

std::unique_ptr<QWidget> dialogActionSized(std::unique_ptr<QWidget> button) {
  auto box = std::make_unique<QWidget>();
  box->setFixedHeight(kActionHeight);
  auto* layout = new QVBoxLayout(box.get());
  layout->setContentsMargins(0, 0, 0, 0);
  // A button without a fixed height of its own would keep its small hint height: it fills the box instead.
  if (button->minimumHeight() != button->maximumHeight()) button->setFixedHeight(kActionHeight);
  layout->addWidget(button.release(), 0, Qt::AlignVCenter);
  return box;
}
