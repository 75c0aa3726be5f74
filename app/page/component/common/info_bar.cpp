/*
 * Lays out one bar as a row of severity icon, title, content and close button, with the icon's
 * colour and glyph looked up from the severity. The bar neither times nor hides itself: a click on
 * the button only emits closeRequested, and the receiver acts on it. Its texts live in the labels
 * alone, which title() and content() read back.
 */
#include "page/component/common/info_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

struct SeverityLook {
  QColor colour;
  QString glyph;
};

// Error leaves the switch for the last return, so a value outside the enum also gets the error
// look and every path returns one.
SeverityLook lookOf(InfoBarSeverity severity) {
  switch (severity) {
    case InfoBarSeverity::Info:
      return {QColor(0xFF4C9BFF), QStringLiteral("i")};
    case InfoBarSeverity::Success:
      return {QColor(0xFF2BC87F), QStringLiteral("✓")};
    case InfoBarSeverity::Warning:
      return {QColor(0xFFF5A623), QStringLiteral("!")};
    case InfoBarSeverity::Error:
      break;
  }
  return {QColor(0xFFF0524F), QStringLiteral("✕")};
}

QLabel* severityIcon(InfoBarSeverity severity, QWidget* parent) {
  const SeverityLook look = lookOf(severity);
  auto* icon = new QLabel(look.glyph, parent);
  icon->setFixedSize(18, 18);
  icon->setAlignment(Qt::AlignCenter);
  // The radius is half the fixed side of 18, which makes the label's background a circle.
  icon->setStyleSheet(QStringLiteral("background: %1; color: #1C1C1E; border-radius: 9px; font-weight: 700; font-size: 11px;")
                          .arg(look.colour.name()));
  return icon;
}

}  // namespace

InfoBar::InfoBar(const QString& title, const QString& content, InfoBarSeverity severity, QWidget* parent)
    : QFrame(parent), _severity(severity) {
  setObjectName(QStringLiteral("infoBar"));
  setAttribute(Qt::WA_StyledBackground);
  // The rule names the object, so the border and background stay off the child labels, which a
  // bare rule would reach too.
  setStyleSheet(QStringLiteral(
      "#infoBar { background: #2C2C2E; border: 1px solid rgba(255, 255, 255, 30); border-radius: 8px; }"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(14, 10, 8, 10);
  layout->setSpacing(10);
  layout->addWidget(severityIcon(severity, this));
  _title = new QLabel(title, this);
  QFont titleFont = _title->font();
  titleFont.setWeight(QFont::DemiBold);
  _title->setFont(titleFont);
  // A hidden label takes no room in the layout, so without a title the content follows the icon
  // directly.
  _title->setVisible(!title.isEmpty());
  layout->addWidget(_title);
  _content = new QLabel(content, this);
  _content->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200);"));
  _content->setVisible(!content.isEmpty());
  layout->addWidget(_content, 1);
  _closeButton = new QToolButton(this);
  _closeButton->setText(QStringLiteral("✕"));
  _closeButton->setCursor(Qt::PointingHandCursor);
  // A click on the button leaves the keyboard focus where it was.
  _closeButton->setFocusPolicy(Qt::NoFocus);
  _closeButton->setAccessibleName(QStringLiteral("关闭"));
  layout->addWidget(_closeButton);
  connect(_closeButton, &QToolButton::clicked, this, &InfoBar::closeRequested);
}

QString InfoBar::title() const { return _title->text(); }
QString InfoBar::content() const { return _content->text(); }
