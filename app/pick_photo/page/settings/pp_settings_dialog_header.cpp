#include "pick_photo/page/settings/pp_settings_dialog_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "page/component/common/dialog_route.h"
#include "page/component/icon_font/icon_font.h"

PpSettingsDialogHeader::PpSettingsDialogHeader(const QString& title, const QStringList& notes, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("ppSettingsDialogHeader"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#ppSettingsDialogHeader { background: rgba(255, 255, 255, 8); }"));
  setFixedHeight(kHeight);
  auto* row = _row = new QHBoxLayout(this);
  row->setContentsMargins(20, 0, 0, 0);
  row->setSpacing(8);
  _title = new QLabel(title, this);
  _title->setStyleSheet(QStringLiteral("color: white; font-size: 16pt; font-weight: 500;"));
  row->addWidget(_title);
  _question = new IconFont(IconNames::icon_question, 18, QStringLiteral("#FFFFFF"), this);
  QStringList lines;
  for (const QString& note : notes) lines << note.toHtmlEscaped();
  _question->setToolTip(QStringLiteral("<p style=\"font-size: 14pt; line-height: 200%;\">%1</p>")
                            .arg(lines.join(QStringLiteral("<br>"))));
  row->addWidget(_question);
  _question->setVisible(!notes.isEmpty());
  row->addStretch(1);
  _close = new QToolButton(this);
  _close->setObjectName(QStringLiteral("ppSettingsDialogClose"));
  _close->setText(QStringLiteral("✕"));
  _close->setFixedSize(kHeight, kHeight);
  _close->setCursor(Qt::PointingHandCursor);
  _close->setStyleSheet(QStringLiteral(
      "#ppSettingsDialogClose { border: none; background: transparent; color: rgba(255, 255, 255, 128);"
      " font-size: 14px; } #ppSettingsDialogClose:hover { color: white; }"));
  row->addWidget(_close);
  connect(_close, &QToolButton::clicked, this, [this] { DialogRoute::finishOf(this); });
}

void PpSettingsDialogHeader::addBeforeClose(QWidget* widget) { _row->insertWidget(_row->indexOf(_close), widget); }
