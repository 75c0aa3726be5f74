/*
 * Builds a pane header as a plain widget with a text column at the left and an optional button at
 * the right. The labels and the button are children of that widget, so the raw pointers in the
 * returned struct are valid only as long as it lives. The look decides which parts are made; a
 * part left out stays null.
 */
#include "page/component/project_card/project_pane_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/kept_look_push_button.h"
#include "page/component/icon_font/icon_font.h"
#include "page/component/project_card/card_text_label.h"

namespace {

constexpr double kTutorialIconSize = 16;
constexpr double kBadgeGlyphSize = 28;

// The header is painted again with every frame of the pane: its one-line texts keep their layout and its
// button its look.
QLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent) {
  auto* label = new CardTextLabel(text, parent);
  QFont font = label->font();
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

}  // namespace

ProjectPaneHeader buildProjectPaneHeader(const ProjectPaneHeaderLook& look, std::function<void()> onTutorial) {
  ProjectPaneHeader header{.widget = std::make_unique<QWidget>()};
  // The address stays the same when the struct and its unique_ptr are moved to the caller.
  QWidget* host = header.widget.get();
  auto* row = new QHBoxLayout(host);
  row->setContentsMargins(20, 20, 20, 16);
  // Created without a parent; adding it to the row below gives it one.
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  header.title = textLabel(look.title, look.titlePixelSize, look.titleWeight, host);
  if (look.betaBadge) {
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addWidget(header.title);
    header.badge = new QLabel(host);
    header.badge->setObjectName(QStringLiteral("betaBadge"));
    // Rendered for the pixel ratio at build time, so a later change of screen does not redraw the
    // glyph.
    header.badge->setPixmap(
        IconFont::render(IconNames::beta, std::nullopt, kBadgeGlyphSize, host->devicePixelRatioF()));
    titleRow->addWidget(header.badge, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the badge stays next to the title.
    titleRow->addStretch();
    texts->addLayout(titleRow);
  } else {
    texts->addWidget(header.title);
  }
  header.subtitle = textLabel(look.subtitle, look.subtitlePixelSize, QFont::Normal, host);
  // Written as #AARRGGBB, which keeps the alpha: 0x80FFFFFF becomes "#80ffffff".
  header.subtitle->setStyleSheet(
      QStringLiteral("color: %1;").arg(QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb)));
  texts->addWidget(header.subtitle);
  row->addLayout(texts);
  row->addStretch();
  // Without the button the callback is dropped unused.
  if (!look.tutorial) return header;
  header.tutorial = new KeptLookPushButton(QStringLiteral("使用教程"), host);
  header.tutorial->setObjectName(app_style_names::kPlainButton);
  header.tutorial->setToolTip(QStringLiteral("查看教程"));
  header.tutorial->setCursor(Qt::PointingHandCursor);
  if (look.tutorialHeight) header.tutorial->setFixedHeight(*look.tutorialHeight);
  if (look.tutorialIcon) {
    header.tutorial->setIcon(QIcon(IconFont::render(IconNames::icon_question, QStringLiteral("#FFFFFF"),
                                                    kTutorialIconSize, host->devicePixelRatioF())));
    header.tutorial->setIconSize(QSize(kTutorialIconSize, kTutorialIconSize));
  }
  // The callback moves into the connection and lives as long as the button and the host do; an
  // empty one makes the click do nothing.
  QObject::connect(header.tutorial, &QPushButton::clicked, host, [onTutorial = std::move(onTutorial)] {
    if (onTutorial) onTutorial();
  });
  row->addWidget(header.tutorial, 0, Qt::AlignVCenter);
  return header;
}
