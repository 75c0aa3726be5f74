/*
 * Edits the tags and the remark of one photo in working copies and writes them back only on "完成".
 * `_loadSettings` runs at construction and calls `rebuild`, which builds the widgets once and then
 * renews just the tag chips. A chip's click changes `_selected` and rebuilds, and typing goes
 * straight to `_remark`. `save` puts both into the photo, waits for the storing and closes the
 * dialog with true.
 */
#include "pick_photo/page/remark/photo_remark_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/common_dialog.h"
#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/page/gallery/pp_shown_file.h"
#include "pick_photo/page/remark/pp_remark_tags.h"
#include "pick_photo/page/remark/pp_wrap_layout.h"

namespace {

constexpr int kPictureHeight = 120;

QLabel* sectionLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 200); font-size: 13px;"));
  return label;
}

QPushButton* tagChip(const QString& tag, bool selected) {
  auto* chip = new QPushButton(tag);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setStyleSheet(selected ? QStringLiteral("QPushButton { background: #38383B; color: #00E64B; border: 1px solid "
                                                "#00E64B; border-radius: 4px; padding: 4px 10px; }")
                               : QStringLiteral("QPushButton { background: #38383B; color: rgba(255, 255, 255, 128); "
                                                "border: 1px solid transparent; border-radius: 4px; padding: 4px 10px; }"));
  return chip;
}

}  // namespace

// The parameter has been moved from, so the later members read `_photo`; it must be declared
// before them. The image cache is held by reference and has to outlive the dialog.
PhotoRemarkDialog::PhotoRemarkDialog(LocalPhoto photo, PpRemarkSeams seams, DecodedImageCache& images, QWidget* parent)
    : QWidget(parent),
      _photo(std::move(photo)),
      _seams(std::move(seams)),
      _images(images),
      _selected(ppSplitTags(_photo.tags)),
      _remark(_photo.remark.value_or(QString())) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The cache reports every picture that becomes ready, so those of other photos are filtered out
  // by path.
  connect(&images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    if (path == ppShownFile(_photo)) _showPhoto();
  });
  _loadSettings();
}

void PhotoRemarkDialog::_loadSettings() {
  _settings = _seams.settings ? _seams.settings() : std::nullopt;
  rebuild();
}

// Called when the body is built and again at `imageReady`. Until the picture is there the label
// stays empty at its fixed height, so nothing jumps when it arrives. Only the height is set: 500
// by 750 becomes 80 by 120.
void PhotoRemarkDialog::_showPhoto() {
  if (_picture == nullptr) return;
  const std::optional<QImage> image = _images.image(ppShownFile(_photo), QSize(500, 0));
  if (!image || image->isNull()) return;
  const QImage scaled = image->scaledToHeight(kPictureHeight, Qt::SmoothTransformation);
  _picture->setPixmap(QPixmap::fromImage(scaled));
}

void PhotoRemarkDialog::_build() {
  _body = new QWidget;
  auto* column = new QVBoxLayout(_body);
  column->setContentsMargins(20, 10, 20, 20);
  column->setSpacing(10);
  _picture = new QLabel;
  _picture->setAlignment(Qt::AlignCenter);
  _picture->setFixedHeight(kPictureHeight);
  column->addWidget(_picture);
  auto* name = new QLabel(_photo.fileName);
  name->setTextFormat(Qt::PlainText);
  name->setObjectName(QStringLiteral("ppRemarkFileName"));
  name->setAlignment(Qt::AlignCenter);
  name->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 160); font-size: 12px;"));
  column->addWidget(name);

  _tagSection = new QWidget;
  auto* tags = new QVBoxLayout(_tagSection);
  tags->setContentsMargins(0, 0, 0, 0);
  tags->addWidget(sectionLabel(QStringLiteral("可标记：")));
  _chips = new QWidget;
  new PpWrapLayout(5, _chips);
  tags->addWidget(_chips);
  column->addWidget(_tagSection);

  _remarkSection = new QWidget;
  auto* remark = new QVBoxLayout(_remarkSection);
  remark->setContentsMargins(0, 0, 0, 0);
  remark->addWidget(sectionLabel(QStringLiteral("可备注：")));
  // The stored remark goes in before the signal is connected, so filling the box does not count as
  // an edit.
  _remarkBox = new QPlainTextEdit(_remark);
  _remarkBox->setPlaceholderText(QStringLiteral("输入修片备注"));
  // Room for four lines and 14 pixels more: a line spacing of 18 gives 86.
  _remarkBox->setFixedHeight(_remarkBox->fontMetrics().lineSpacing() * 4 + 14);
  _remarkBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #1C1C1E; color: white; border: 1px solid "
                                           "#3B3B3B; border-radius: 4px; }"));
  connect(_remarkBox, &QPlainTextEdit::textChanged, this, [this] {
    QString text = _remarkBox->toPlainText();
    if (text.size() > kMaxRemarkLength) {
      // The box takes no more than the limit: a longer paste is cut, the cursor kept at its end.
      text.truncate(kMaxRemarkLength);
      // Setting the text emits `textChanged` again; blocked, the handler does not call itself.
      // `_remark` is set below from the same shortened text, so box and copy agree.
      const QSignalBlocker quiet(_remarkBox);
      _remarkBox->setPlainText(text);
      _remarkBox->moveCursor(QTextCursor::End);
    }
    _remark = text;
  });
  remark->addWidget(_remarkBox);
  column->addWidget(_remarkSection);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(15);
  auto* cancel = new QPushButton(QStringLiteral("取消"));
  auto* done = new QPushButton(QStringLiteral("完成"));
  for (QPushButton* button : {cancel, done}) {
    button->setFixedHeight(36);
    button->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(button, 1);
  }
  cancel->setObjectName(QString::fromLatin1(app_style_names::kPlainButton));
  done->setObjectName(QString::fromLatin1(app_style_names::kFilledButton));
  // Finishes without a value and without touching the photo; the working copies are dropped with
  // the dialog.
  connect(cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(done, &QPushButton::clicked, this, [this] { save(); });
  column->addLayout(buttons);
  layout()->addWidget(_body);
  // Shows a picture that is already at hand, without waiting for the signal.
  _showPhoto();
}

// Without settings nothing is built. Otherwise it can run any number of times: only the chips are
// renewed, so the remark's text and cursor stay as they are when a tag is clicked.
void PhotoRemarkDialog::rebuild() {
  if (!_settings) return;
  if (_body == nullptr) _build();
  const QString tagList = _settings->tags.value_or(QString());
  // The tags need both the switch and a non-empty list, because splitting an empty string gives
  // one empty entry, which would become a blank chip.
  const bool tagsShown = _settings->statusTags > 0 && !tagList.isEmpty();
  _tagSection->setVisible(tagsShown);
  _remarkSection->setVisible(_settings->statusRemark >= 1);
  QLayout* chips = _chips->layout();
  while (QLayoutItem* item = chips->takeAt(0)) {
    if (QWidget* chip = item->widget()) {
      // `checkTag` gets here from a chip's own click, so that chip must live until its handler
      // returns. The layout item is different: `takeAt` hands it over, and it is deleted at once.
      chip->hide();
      chip->deleteLater();
    }
    delete item;
  }
  if (!tagsShown) return;
  // Chips follow the order of the settings. With the list "A,B" and B and C selected, A is plain
  // and B green; C gets no chip but stays in `_selected`, and `save` still includes it.
  for (const QString& tag : tagList.split(QLatin1Char(','))) {
    QPushButton* chip = tagChip(tag, _selected.contains(tag));
    connect(chip, &QPushButton::clicked, this, [this, tag] { checkTag(tag); });
    chips->addWidget(chip);
  }
  // Another number of chips can wrap to another number of lines, so the parent layout is told to
  // ask for the size again.
  _chips->updateGeometry();
}

void PhotoRemarkDialog::checkTag(const QString& tag) {
  ppToggleTag(_selected, tag);
  rebuild();
}

QCoro::Task<> PhotoRemarkDialog::save() {
  // A second press during the storing is ignored, so the photo is not written twice.
  if (_saving) co_return;
  _saving = true;
  QPointer<PhotoRemarkDialog> self(this);
  _photo.tags = ppJoinTags(_selected);
  _photo.remark = ppStoredRemark(_remark);
  if (_seams.updateTagsAndRemark) {
    QCoro::Task<> storing = _seams.updateTagsAndRemark(_photo);
    co_await storing;
  }
  // The dialog can be closed during the wait; from here on members are used, so this test must
  // stay ahead of them.
  if (!self) co_return;
  _saving = false;
  // The message appears only if `finishOf` answers true. `_seams` is read after that call, so
  // closing must not destroy the dialog at once.
  if (DialogRoute::finishOf(this, QVariant(true)) && _seams.showSaved) _seams.showSaved(QStringLiteral("已保存"));
}

// Completes when the dialog has closed, whether saved or cancelled; the result is not passed on.
// `images` is only referred to and must live until then.
QCoro::Task<> showPhotoRemarkDialog(QWidget* context, LocalPhoto photo, PpRemarkSeams seams, DecodedImageCache& images) {
  CommonDialogOptions options;
  options.width = 400;
  options.height = 800;
  options.headerColor = QColor(0xFF272729);
  options.draggable = true;
  auto content = std::make_unique<PhotoRemarkDialog>(std::move(photo), std::move(seams), images);
  QCoro::Task<DialogResult> showing =
      showCommonDialog(context, std::make_unique<CommonDialog>(options, std::move(content)));
  co_await showing;
}
