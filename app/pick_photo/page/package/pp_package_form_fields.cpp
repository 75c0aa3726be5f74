/*
 * Holds the editable state of a package or template form and converts it to and from
 * PpPackageFormValues. Texts and amounts live in their text boxes until read() parses them, while
 * the services live in _services, with the chips as a mere picture of that list. Adding or
 * removing a service changes the list first and then rebuilds the chips through _showServices. The
 * chips paint themselves and only signal that their button was pressed.
 */
#include "pick_photo/page/package/pp_package_form_fields.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "page/component/common/app_style.h"
#include "page/component/common/settings_text_box.h"
#include "pick_photo/data/pp_upsell_package_fields.h"
#include "pick_photo/data/pp_upsell_template.h"
#include "pick_photo/page/package/pp_name_entry_dialog.h"
#include "pick_photo/page/package/pp_amount_inputs.h"
#include "pick_photo/page/remark/pp_wrap_layout.h"
#include "pick_photo/service/pp_pick_quota.h"

namespace {

constexpr int kFormFieldHeight = 40;
// The chip's size hint, painting and button position all depend on this size, and the 7px radius
// in the button's style is half of it, which makes the button round. Change them together.
constexpr int kServiceRemoveSize = 14;

QString yuanOrEmpty(std::optional<std::int64_t> cents) {
  // None, 0 and negative amounts all give an empty text, so the box shows its placeholder instead
  // of a zero price.
  return cents && *cents >= 1 ? ppPickFormatYuanFromCents(*cents) : QString();
}

SettingsTextBox* formTextBox(SettingsTextBoxOptions options, QWidget* parent) {
  auto* box = new SettingsTextBox(std::move(options), parent);
  box->setFixedHeight(kFormFieldHeight);
  return box;
}

}  // namespace

PpPackageFormValues PpPackageFormValues::of(const PpUpsellPackageFields& package) {
  // The values are matched by position to the members of PpPackageFormValues. The two prices are
  // both cents, so reordering those members could swap them without a compile error.
  return {package.name, package.photoCount, package.services, package.priceCents, package.strikePriceCents};
}

PpPackageFormValues PpPackageFormValues::of(const PpUpsellTemplate& tpl) {
  return {tpl.name, tpl.photoCount, tpl.services, tpl.priceCents, tpl.strikePriceCents};
}

// Returns the inner layout with just the label in it; the caller adds one or more controls below.
// The services row uses this for both the chip area and the add button.
QVBoxLayout* ppFormLabelledRow(QVBoxLayout* column, const QString& label, QWidget* owner) {
  auto* row = new QVBoxLayout;
  row->setSpacing(8);
  auto* text = new QLabel(label, owner);
  text->setStyleSheet(QStringLiteral("QLabel { background: transparent; color: white; font-size: 13pt; }"));
  row->addWidget(text);
  column->addLayout(row);
  return row;
}

PpServiceChip::PpServiceChip(const QString& service, QWidget* parent) : QWidget(parent), _service(service) {
  _remove = new QToolButton(this);
  _remove->setObjectName(QStringLiteral("ppServiceChipRemove"));
  _remove->setText(QStringLiteral("×"));
  _remove->setFixedSize(kServiceRemoveSize, kServiceRemoveSize);
  _remove->setCursor(Qt::PointingHandCursor);
  _remove->setStyleSheet(QStringLiteral("#ppServiceChipRemove { border: none; border-radius: 7px; color: white;"
                                        " background: rgba(255, 255, 255, 90); font-size: 10px; padding: 0; }"
                                        " #ppServiceChipRemove:hover { background: #E5484D; }"));
  // The chip does not remove itself: the form drops the service from its list and rebuilds the
  // chips.
  connect(_remove, &QToolButton::clicked, this, [this] { Q_EMIT removeRequested(_service); });
}

QSize PpServiceChip::sizeHint() const {
  // A text 40 wide and 16 high gives 40 + 20 + 7 = 67 by 16 + 8 + 7 = 31. The 7 is half the remove
  // button, the part that stands out beyond the pill.
  const QFontMetrics metrics(font());
  // Room for the remove button to stand over the pill's top right corner.
  return {metrics.horizontalAdvance(_service) + 20 + kServiceRemoveSize / 2, metrics.height() + 8 + kServiceRemoveSize / 2};
}

// In a chip of 67 by 31 the button starts at x = 53 and its centre is at (60, 7), exactly the top
// right corner of the pill that paintEvent draws.
void PpServiceChip::resizeEvent(QResizeEvent*) { _remove->move(width() - kServiceRemoveSize, 0); }

void PpServiceChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by half the button at the top and right only, so the text is centred in the pill and not
  // in the whole widget.
  const QRectF pill(0, kServiceRemoveSize / 2.0, width() - kServiceRemoveSize / 2.0, height() - kServiceRemoveSize / 2.0);
  const QColor green = QColor::fromRgba(app_style::kAccentGreen);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(green.red(), green.green(), green.blue(), 36));
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  painter.setPen(green);
  painter.drawText(pill, Qt::AlignCenter, _service);
}

PpPackageFormFields::PpPackageFormFields(const PpPackageFormValues& start, QWidget* parent)
    : QWidget(parent), _services(start.services) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  _name = formTextBox({.text = start.name, .placeholder = QStringLiteral("套餐名称，如：满5赠1")}, this);
  ppFormLabelledRow(column, QStringLiteral("套餐名称"), this)->addWidget(_name);
  _photoCount = formTextBox({.text = start.photoCount > 0 ? QString::number(start.photoCount) : QString(),
                             .placeholder = QStringLiteral("套餐照片张数"),
                             .validator = ppNonNegativeIntInputFormatter(nullptr),
                             .inputHints = Qt::ImhDigitsOnly,
                             .suffix = QStringLiteral("张")},
                            this);
  ppFormLabelledRow(column, QStringLiteral("照片张数"), this)->addWidget(_photoCount);

  QVBoxLayout* servicesRow = ppFormLabelledRow(column, QStringLiteral("附赠服务"), this);
  _chipArea = new QWidget(this);
  new PpWrapLayout(8, _chipArea);
  servicesRow->addWidget(_chipArea);
  _addService = new QPushButton(QStringLiteral("+添加"), this);
  _addService->setCursor(Qt::PointingHandCursor);
  _addService->setFocusPolicy(Qt::NoFocus);
  _addService->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1;"
                                            " font-size: 12pt; text-align: left; padding: 0; }")
                                 .arg(QColor::fromRgba(app_style::kAccentGreen).name()));
  // The returned task is dropped on purpose of the signal's void slot: a QCoro task starts at once
  // and runs on without its handle.
  connect(_addService, &QPushButton::clicked, this, [this] { _askService(); });
  servicesRow->addWidget(_addService, 0, Qt::AlignLeft);

  _price = formTextBox({.text = yuanOrEmpty(start.priceCents),
                        .placeholder = QStringLiteral("套餐价格"),
                        .validator = ppPriceYuanInputFormatter(nullptr),
                        .inputHints = Qt::ImhFormattedNumbersOnly,
                        .prefix = QStringLiteral("¥")},
                       this);
  ppFormLabelledRow(column, QStringLiteral("套餐价格"), this)->addWidget(_price);
  _strike = formTextBox({.text = yuanOrEmpty(start.strikePriceCents),
                         .placeholder = QStringLiteral("可选，不填则不展示"),
                         .validator = ppPriceYuanInputFormatter(nullptr),
                         .inputHints = Qt::ImhFormattedNumbersOnly,
                         .prefix = QStringLiteral("¥")},
                        this);
  ppFormLabelledRow(column, QStringLiteral("划线价格"), this)->addWidget(_strike);
  // Needs _chipArea and its layout, so it comes after they are made; it also hides the area when
  // the form starts without services.
  _showServices();
}

std::expected<PpPackageFormValues, QString> PpPackageFormFields::read() const {
  PpPackageFormValues values;
  values.name = _name->field()->text().trimmed();
  if (values.name.isEmpty()) return std::unexpected(QStringLiteral("请填写套餐名称"));
  bool number = false;
  // A failed conversion leaves `number` false and the count becomes 0, so "" passes while "-2"
  // parses and is refused below.
  const qlonglong count = _photoCount->field()->text().trimmed().toLongLong(&number);
  values.photoCount = number ? count : 0;
  if (values.photoCount < 0) return std::unexpected(QStringLiteral("照片张数无效"));
  values.priceCents = ppParseYuanToCents(_price->field()->text()).value_or(0);
  if (values.priceCents < 0) return std::unexpected(QStringLiteral("套餐价格无效"));
  // Kept optional, unlike the price: an absent strike price must stay distinct from an amount of
  // 0.
  values.strikePriceCents = ppParseYuanToCents(_strike->field()->text());
  values.services = _services;
  return values;
}

QCoro::Task<> PpPackageFormFields::_askService() {
  // The form may be deleted while the name dialog is open. The guard is tested before any member
  // is touched after the wait.
  QPointer<PpPackageFormFields> self(this);
  auto asking = ppAskServiceName(this);
  const std::optional<QString> service = co_await asking;
  if (!self || !service) co_return;
  _services.append(*service);
  _showServices();
}

void PpPackageFormFields::_removeService(const QString& service) {
  // Removes every equal entry: taking "A" from A, B, A leaves B alone, because a chip reports its
  // text and not its position.
  _services.removeAll(service);
  _showServices();
}

// Rebuilds all chips from _services, so callers change the list first and need not track single
// chips.
void PpPackageFormFields::_showServices() {
  for (PpServiceChip* chip : _chips) {
    chip->hide();
    // Deletion waits for the event loop because this can run inside the click of the chip's own
    // remove button. Hiding it first takes the old chip off the screen at once.
    chip->deleteLater();
  }
  _chips.clear();
  for (const QString& service : _services) {
    auto* chip = new PpServiceChip(service, _chipArea);
    connect(chip, &PpServiceChip::removeRequested, this, [this](const QString& s) { _removeService(s); });
    _chipArea->layout()->addWidget(chip);
    chip->show();
    _chips.push_back(chip);
  }
  // An empty area is hidden so that it takes no space between the label and the add button.
  _chipArea->setVisible(!_services.isEmpty());
  _chipArea->updateGeometry();
}
