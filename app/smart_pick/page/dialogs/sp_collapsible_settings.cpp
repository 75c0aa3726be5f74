/*
 * Builds a header button above a scroll area that takes over the form, and returns both in one
 * widget owned by the caller. Pressing the header flips the scroll area's visibility and rewrites
 * the arrow, so the area's hidden flag is the fold state.
 */
#include "smart_pick/page/dialogs/sp_collapsible_settings.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "smart_pick/page/dialogs/sp_settings_form.h"

namespace {

constexpr int kScrollHeight = 380;  // with the name above it, the body stays within 478
constexpr int kFormInset = 12;      // the form's rows keep clear of the panel's edges

QString foldText(bool open) { return QStringLiteral("检测设置  ") + (open ? QStringLiteral("▾") : QStringLiteral("▸")); }

}  // namespace

std::unique_ptr<QWidget> spCollapsibleSettings(std::unique_ptr<SpSmartPickSettingsForm> form) {
  auto section = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(section.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* header = new QPushButton(foldText(true));
  header->setObjectName(QStringLiteral("spSettingsFold"));
  header->setFlat(true);
  header->setCursor(Qt::PointingHandCursor);
  header->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-size: 14px; font-weight: 600; "
                                       "border: none; padding: 0; }"));
  column->addWidget(header);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  form->setContentsMargins(kFormInset, kFormInset, kFormInset, kFormInset);
  // The margins go in first so that the size hint can count them: a hint of 300 gives a box 300
  // high, one of 900 stops at 380 and scrolls. The hint is read before release() empties `form`.
  scroll->setFixedHeight(std::min(kScrollHeight, form->sizeHint().height()));
  scroll->setWidget(form.release());
  column->addWidget(scroll);
  QObject::connect(header, &QPushButton::clicked, header, [header, scroll] {
    // isHidden() tells whether the area itself was folded; isVisible() would also be false while a
    // parent is not shown.
    const bool open = scroll->isHidden();
    scroll->setVisible(open);
    header->setText(foldText(open));
  });
  return section;
}
