/*
 * Lets the user choose a font family through a button-like field that opens a searchable dialog.
 * The field holds the families, value and loading flag given to setState; a click starts a
 * coroutine that shows the dialog with copies of them and waits for its answer. The dialog ends
 * with the clicked family's name, or with no value on cancel. The field reports a choice through
 * its changed signal but does not store it, so the owner has to call setState for the new value to
 * show.
 */
#include "group_photo_roster/page/transparent/gpr_font_picker_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr int kPickerWidth = 420;
constexpr int kPickerHeight = 520;

// The platform family stands where the fixed list names the platform's own family.
QStringList preferredFamilies() {
  return {QStringLiteral("MiSans"),         QStringLiteral("Microsoft YaHei UI"),
          QStringLiteral("Microsoft YaHei"), GprExportFontDefaults::platformFamily(),
          QStringLiteral("Hiragino Sans GB"), QStringLiteral("Source Han Sans SC"),
          QStringLiteral("SimSun"),          QStringLiteral("SimHei"),
          QStringLiteral("KaiTi"),           QStringLiteral("FangSong")};
}

}  // namespace

// Given arial, SimHei, Arial and MiSans, and a platform family that is none of these or the other
// preferred names, the result is MiSans, the platform family, SimHei, arial, Arial. The platform
// family is put in first, so it is offered even when the input is empty. Duplicates are compared
// with case, so both spellings of Arial stay, in input order.
QStringList sortGprFontFamiliesForPicker(const QStringList& families) {
  QStringList rest{GprExportFontDefaults::platformFamily()};
  for (const QString& family : families) {
    if (!rest.contains(family)) rest << family;
  }
  QStringList front;
  for (const QString& preferred : preferredFamilies()) {
    // Only families present are moved, and a name listed twice among the preferred ones finds
    // nothing the second time.
    if (rest.removeOne(preferred)) front << preferred;
  }
  std::stable_sort(rest.begin(), rest.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  return front + rest;
}

GprFontPickerDialog::GprFontPickerDialog(QStringList families, QString current, QWidget* parent)
    : ContentDialog(parent), _families(std::move(families)), _current(std::move(current)) {
  setTitle(QStringLiteral("选择字体"));
  setBounds(kPickerWidth, kPickerHeight);
  auto body = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(body.get());
  column->setContentsMargins(0, 0, 0, 0);
  _search = new QLineEdit(body.get());
  _search->setPlaceholderText(QStringLiteral("搜索字体名称"));
  column->addWidget(_search);
  _states = new QStackedWidget(body.get());
  _states->setMinimumHeight(280);
  _list = new QListWidget(_states);
  _list->setStyleSheet(QStringLiteral(
      "QListWidget { background: #2b2b2b; color: #e5e5e5; border: 1px solid #444; border-radius: 6px; }"
      "QListWidget::item { padding: 6px 8px; } QListWidget::item:selected { background: #2f6f4f; color: white; }"
      "QListWidget::item:hover { background: #3a3a3a; }"));
  _noMatch = new QLabel(QStringLiteral("无匹配字体"), _states);
  _noMatch->setAlignment(Qt::AlignCenter);
  _states->addWidget(_list);
  _states->addWidget(_noMatch);
  column->addWidget(_states, 1);
  setBody(std::move(body));
  _cancel = addStyledAction(QStringLiteral("取消"), "plainButton");
  connect(_cancel, &QPushButton::clicked, this, [this] { DialogRoute::finishOf(this); });
  connect(_search, &QLineEdit::textChanged, this, &GprFontPickerDialog::_filter);
  connect(_list, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { DialogRoute::finishOf(this, QVariant(item->text())); });
  // No text change has been signalled yet, so the first fill is done here; it needs the list, the
  // label and the stack to exist.
  _filter();
  // Queued, so the focus is set from the event loop after construction; qOverload<> picks the
  // setFocus without arguments.
  QMetaObject::invokeMethod(_search, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

void GprFontPickerDialog::_filter() {
  const QString query = _search->text().trimmed().toLower();
  _list->clear();
  for (const QString& family : _families) {
    if (!query.isEmpty() && !family.toLower().contains(query)) continue;
    // Passing the list as parent already appends the item. Clearing the list drops the selection,
    // so the current family is marked again on each refill.
    auto* item = new QListWidgetItem(family, _list);
    if (family == _current) {
      QFont bold = item->font();
      bold.setBold(true);
      item->setFont(bold);
      item->setSelected(true);
    }
  }
  _states->setCurrentWidget(_list->count() > 0 ? static_cast<QWidget*>(_list) : _noMatch);
}

QCoro::Task<std::optional<QString>> GprFontPickerDialog::ask(QWidget& context, std::unique_ptr<GprFontPickerDialog> dialog) {
  const DialogResult result = co_await showMyDialog(&context, std::move(dialog));
  // A dialog closed without a result and one finished with an invalid value both count as no
  // choice.
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toString();
}

GprFontPickerField::GprFontPickerField(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new QLabel(QStringLiteral("字体"), this));
  _field = new QPushButton(this);
  _field->setObjectName(QStringLiteral("gprFontField"));
  auto* row = new QHBoxLayout(_field);
  row->setContentsMargins(8, 0, 8, 0);
  _ring = new ProgressRing(_field);
  _ring->setFixedSize(14, 14);
  _text = new QLabel(_field);
  // Clicks on the text go through to the button beneath.
  _text->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* chevron = new QLabel(QStringLiteral("⌄"), _field);
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(_ring);
  row->addWidget(_text, 1);
  row->addWidget(chevron);
  _field->setMinimumHeight(32);
  column->addWidget(_field);
  connect(_field, &QPushButton::clicked, this, [this] {
    // One dialog at a time: clicks are ignored until the earlier coroutine has finished.
    if (_picking && !_picking->isReady()) return;
    _picking = _openPicker();
  });
  // Starts as loading, so clicks open nothing until the owner supplies families.
  setState({}, {}, true);
}

QString GprFontPickerField::displayValue() const {
  const QString trimmed = _value.trimmed();
  return trimmed.isEmpty() ? GprExportFontDefaults::platformFamily() : trimmed;
}

void GprFontPickerField::setState(QStringList families, QString value, bool loading) {
  _families = std::move(families);
  _value = std::move(value);
  _loading = loading;
  _ring->setVisible(loading);
  _text->setVisible(!loading);
  // The text is cut to the button's width at this call, less 48 but at least 40: a width of 200
  // leaves 152, a width of 60 leaves 40.
  _text->setText(_text->fontMetrics().elidedText(displayValue(), Qt::ElideRight, std::max(40, _field->width() - 48)));
  _field->setCursor(loading ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QCoro::Task<> GprFontPickerField::_openPicker() {
  if (_loading || _families.isEmpty()) co_return;
  // The field may be destroyed while the dialog is open, so after the wait it is reached only
  // through this guarded pointer.
  const QPointer<GprFontPickerField> self(this);
  const std::optional<QString> chosen =
      co_await GprFontPickerDialog::ask(*this, std::make_unique<GprFontPickerDialog>(_families, displayValue()));
  if (!self || !chosen) co_return;
  Q_EMIT self->changed(*chosen);
}
