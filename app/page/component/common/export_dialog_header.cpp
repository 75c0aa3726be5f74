/*
 * Builds the row in one pass from left to right, so the order in which items join the layout is
 * their order on screen. The widgets are children of the header widget, which itself belongs to
 * `parent`. The returned struct holds plain pointers and owns nothing; through them the dialog
 * connects the buttons or adds to the row.
 */
#include "page/component/common/export_dialog_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

ExportDialogHeader buildExportDialogHeader(QWidget* parent, const ExportDialogHeaderSpec& spec) {
  ExportDialogHeader made;
  made.widget = new QWidget(parent);
  made.widget->setFixedHeight(56);
  made.row = new QHBoxLayout(made.widget);
  made.row->setContentsMargins(20, 0, 12, 0);
  made.row->setSpacing(12);
  auto* title = new QLabel(spec.title, made.widget);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 18px; background: transparent;"));
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  made.row->addWidget(title);
  // Called before the stretch is added, so what it inserts stays next to the title while the
  // stretch pushes both buttons to the right end.
  if (spec.besideTitle) spec.besideTitle(*made.widget, *made.row);
  made.row->addStretch(1);
  made.confirm = new QPushButton(QStringLiteral("⤓ 确认导出"), made.widget);
  made.confirm->setObjectName(spec.confirmObjectName);
  // An accent of (255, 200, 0) gives the background #ffc800, and rgba(255,200,0,80) while the
  // button is disabled.
  const QColor accent = spec.accent;
  made.confirm->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 6px;"
                                             " padding: 6px 16px; } QPushButton:disabled { background: rgba(%2,%3,%4,80); }")
                                  .arg(accent.name())
                                  .arg(accent.red())
                                  .arg(accent.green())
                                  .arg(accent.blue()));
  made.row->addWidget(made.confirm);
  made.close = new QPushButton(QStringLiteral("✕"), made.widget);
  made.close->setObjectName(spec.closeObjectName);
  made.close->setFixedSize(32, 32);
  made.close->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,150); background: transparent; border: none;"
                                           " font-size: 16px; } QPushButton:hover { color: white; }"));
  made.row->addWidget(made.close);
  return made;
}
