/*
 * Provides a window that shows only the crop of a larger widget, and the settings section that
 * switches ID-photo cropping and picks its specification. The section edits its own copy of the
 * photo and emits the whole copy through photoChanged after each edit. Its controls are chosen
 * once, in the constructor, from the photo and configuration given.
 */
#include "portrait_matting/page/pm_id_photo_crop_view.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cmath>

#include "portrait_matting/page/id_photo_spec_picker_field.h"
#include "portrait_matting/service/pm_id_photo_crop.h"

namespace {

constexpr int kLabelPixelSize = 12;
constexpr int kActiveAlpha = 230;  // 90 %
constexpr int kDimmedAlpha = 102;  // 40 %

}  // namespace

std::unique_ptr<QWidget> buildIdPhotoCroppedViewport(std::unique_ptr<QWidget> child, const QRectF& crop,
                                                     QSizeF contentSize) {
  auto window = std::make_unique<QWidget>();
  // The fixed size is the crop's, rounded to whole pixels; content beyond it is clipped as a child
  // widget.
  window->setFixedSize(QSizeF(crop.width(), crop.height()).toSize());
  QWidget* content = child.release();  // owned by the window from here on
  content->setParent(window.get());
  // Negative offsets bring the crop's corner to the window's origin: a crop at (40, 25) puts the
  // content at (-40, -25).
  content->setGeometry(static_cast<int>(std::lround(-crop.left())), static_cast<int>(std::lround(-crop.top())),
                       static_cast<int>(std::lround(contentSize.width())),
                       static_cast<int>(std::lround(contentSize.height())));
  return window;
}

PmIdPhotoCropSection::PmIdPhotoCropSection(std::optional<PmImage> photo, std::optional<IdPhotoSpecsConfig> config,
                                           QWidget* parent)
    : QWidget(parent), _photo(std::move(photo)), _config(std::move(config)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kPickerGap);
  column->setAlignment(Qt::AlignTop);
  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  _checkBox = new QCheckBox(this);
  _label = new QLabel(QStringLiteral("证件照裁切"), this);
  QFont font = _label->font();
  font.setPixelSize(kLabelPixelSize);
  _label->setFont(font);
  const int alpha = _reacts() ? kActiveAlpha : kDimmedAlpha;
  _label->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, %1);").arg(alpha));
  row->addWidget(_checkBox);
  row->addWidget(_label);
  row->addStretch();
  column->addLayout(row);
  // Set before the toggled signal is connected, so showing the initial state doesn't count as an
  // edit.
  _checkBox->setChecked(_reacts() && _photo->idPhotoCropEnabled);
  if (!_reacts()) {
    _checkBox->setEnabled(false);
    return;
  }
  _label->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so its mouse release is caught in eventFilter().
  _label->installEventFilter(this);
  connect(_checkBox, &QCheckBox::toggled, this, &PmIdPhotoCropSection::_setEnabled);
  // The picker exists only if cropping was on at construction; _setEnabled() neither adds nor
  // removes it, so a toggle shows there only in a newly built section.
  if (!_photo->idPhotoCropEnabled) return;
  _picker = new IdPhotoSpecPickerField(this);
  _picker->setFixedHeight(IdPhotoSpecPickerField::kHeight);
  _picker->setConfig(*_config);
  const std::optional<IdPhotoSpec> resolved = pmResolvedIdPhotoSpec(*_photo, _config);
  // When no specification resolves for the photo, the picker starts on the configuration's default
  // id, without writing it to the photo.
  _picker->setSelectedId(resolved ? resolved->id : _config->defaultSpecId());
  connect(_picker, &IdPhotoSpecPickerField::changed, this, [this](const QString& specId) {
    // The copy is updated before the signal, so listeners receive the new id.
    _photo->idPhotoSpecId = specId;
    Q_EMIT photoChanged(*_photo);
  });
  column->addWidget(_picker);
}

bool PmIdPhotoCropSection::eventFilter(QObject* watched, QEvent* event) {
  // The text flips the switch as the box does.
  if (watched == _label && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // Toggling the box rather than editing the photo here sends both ways of clicking through
    // _setEnabled().
    _checkBox->toggle();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PmIdPhotoCropSection::_setEnabled(bool enabled) {
  _photo->idPhotoCropEnabled = enabled;
  // Runs after the switch is stored and before the signal, so listeners get the photo with the
  // flag and the specification id already settled.
  pmEnsureIdPhotoSpecId(*_photo, _config);
  Q_EMIT photoChanged(*_photo);
}
