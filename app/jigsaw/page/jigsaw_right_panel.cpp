/*
 * Builds the side column: the kind buttons, a middle part that depends on the kind, and the export
 * button. Control runs in a circle: a click calls the controller, its change signal runs
 * refresh(), and that writes the state back into the widgets. The middle part is rebuilt only when
 * shapeOf() gives a new value and is otherwise updated in place. The pointers into it are null
 * when the current kind has no such widget, so refresh() tests them before use.
 */
#include "jigsaw/page/jigsaw_right_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/page/jigsaw_dialog_glyphs.h"
#include "jigsaw/page/jigsaw_preview_paint.h"
#include "jigsaw/page/jigsaw_psd_template_panel.h"
#include "jigsaw/page/jigsaw_style_controls.h"
#include "jigsaw/page/jigsaw_template_selector.h"
#include "page/component/common/progress_ring.h"

namespace {

constexpr int kInset = 25;

// The kind and whether an SVG template hides the sliders: what the middle part is built from.
int shapeOf(const JigsawToolState& state) {
  // Doubling leaves room for the flag, so no two combinations meet: kind 1 gives 2 or 3, kind 2
  // gives 4 or 5, kind 3 gives 6 or 7.
  return state.jigsawType * 2 + (state.hasTemplateOfType(TemplateType::svg) ? 1 : 0);
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setStyleSheet(QStringLiteral("color: white; font-size: 14px; font-weight: 500;"));
  return title;
}

QWidget* psdHint(QWidget* parent) {
  auto* box = new QFrame(parent);
  box->setObjectName(QStringLiteral("jigsawPsdHint"));
  // The rule names this one object, so its border and background are not inherited by the labels
  // inside.
  box->setStyleSheet(QStringLiteral("#jigsawPsdHint { background: rgba(0,230,75,31); border: 1px solid rgba(0,230,75,128);"
                                    " border-radius: 6px; }"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(10, 8, 10, 8);
  row->setSpacing(6);
  auto* glyph = new QLabel(box);
  glyph->setPixmap(jigsawGlyph(JigsawGlyph::info, 14, kJigsawAccent));
  auto* text = new QLabel(QStringLiteral("PSD中占位图层名称需含有<span style=\"color:#00E64B; font-weight:600\">\"照片\"</span>二字"), box);
  text->setTextFormat(Qt::RichText);
  text->setWordWrap(true);
  text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,235); font-size: 12px; border: none; background: transparent;"));
  row->addWidget(glyph, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  return box;
}

// Expects a child built without a parent and gives it to the frame, which then deletes it along
// with itself. The background is not set here: refresh() does it through the object name, since it
// depends on the state.
QWidget* onFaintWhite(QWidget* child, QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setObjectName(QStringLiteral("jigsawSelectorFrame"));
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  child->setParent(frame);
  column->addWidget(child);
  return frame;
}

}  // namespace

JigsawRightPanel::JigsawRightPanel(JigsawToolController& controller, JigsawDialogDeps deps, QWidget* parent)
    : QWidget(parent), _controller(controller), _deps(std::move(deps)) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kInset, kInset, kInset, kInset);
  column->setSpacing(25);

  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("jigsawKindBar"));
  bar->setFixedHeight(46);
  bar->setStyleSheet(QStringLiteral("#jigsawKindBar { background: rgba(255,255,255,10); border-radius: 6px; }"));
  auto* segments = new QHBoxLayout(bar);
  segments->setContentsMargins(3, 3, 3, 3);
  segments->setSpacing(0);
  const QStringList labels = {QStringLiteral("合成长图"), QStringLiteral("模板"), QStringLiteral("PSD模板")};
  // The controller counts kinds from 1, the array from 0: i = 2 is named jigsawKind3 and asks for
  // kind 3.
  for (int i = 0; i < 3; ++i) {
    auto* segment = new QPushButton(labels[i], bar);
    segment->setObjectName(QStringLiteral("jigsawKind%1").arg(i + 1));
    segment->setFixedHeight(40);
    segment->setCursor(Qt::PointingHandCursor);
    segments->addWidget(segment, 1);
    _kinds[size_t(i)] = segment;
    // Only the controller is told; the button's new look comes back through refresh().
    connect(segment, &QPushButton::clicked, this, [this, i] { _controller.changeJigsawType(i + 1); });
  }
  column->addWidget(bar);

  // Stays for the panel's whole life, while rebuildContent() exchanges the widget in it. The
  // stretch gives it all the height left over and so keeps the export button at the bottom.
  _contentSlot = new QVBoxLayout;
  _contentSlot->setContentsMargins(0, 0, 0, 0);
  column->addLayout(_contentSlot, 1);

  _export = new QPushButton(this);
  _export->setObjectName(QStringLiteral("jigsawExport"));
  _export->setFixedHeight(38);
  _export->setCursor(Qt::PointingHandCursor);
  _export->setStyleSheet(QStringLiteral("QPushButton { background: #00E64B; border: none; border-radius: 4px; }"
                                        "QPushButton:disabled { background: rgba(0,230,75,90); }"));
  // The button has no text of its own: ring and label lie in a layout on it, and the stretches on
  // both sides keep them centred with or without the ring.
  auto* face = new QHBoxLayout(_export);
  face->setContentsMargins(0, 0, 0, 0);
  face->setSpacing(6);
  face->addStretch(1);
  _busyRing = new ProgressRing(_export);
  _busyRing->setFixedSize(16, 16);
  _busyRing->setStrokeWidth(2);
  _exportLabel = new QLabel(_export);
  _exportLabel->setStyleSheet(QStringLiteral("color: #111; font-size: 14px; font-weight: 600; background: transparent;"));
  // Lets the mouse through to the button beneath, so a click on the text or the ring counts as
  // well.
  _exportLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  _busyRing->setAttribute(Qt::WA_TransparentForMouseEvents);
  face->addWidget(_busyRing);
  face->addWidget(_exportLabel);
  face->addStretch(1);
  column->addWidget(_export);
  connect(_export, &QPushButton::clicked, this, &JigsawRightPanel::exportRequested);

  connect(&controller, &JigsawToolController::changed, this, &JigsawRightPanel::refresh);
  // The signal reports later changes only, so the present state has to be read once here.
  refresh();
}

QWidget* JigsawRightPanel::buildLayoutChoice(QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(15);
  column->addWidget(sectionTitle(QStringLiteral("版式"), box));
  auto* row = new QHBoxLayout;
  row->setSpacing(40);
  const QStringList labels = {QStringLiteral("竖版"), QStringLiteral("横版")};
  for (int i = 0; i < 2; ++i) {
    auto* radio = new QRadioButton(labels[i], box);
    radio->setObjectName(QStringLiteral("jigsawLayout%1").arg(i + 1));
    radio->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    row->addWidget(radio);
    _layouts[size_t(i)] = radio;
    // Both radios report a change of choice, the one going off and the one going on. Only the
    // latter counts, so a switch from the first to the second makes a single call, with 2.
    connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) _controller.changeLongImageType(i + 1);
    });
  }
  row->addStretch(1);
  column->addLayout(row);
  return box;
}

// Replaces the middle part as a whole. Values such as the checked layout are not set here, so
// refresh() must go on to fill them in.
void JigsawRightPanel::rebuildContent() {
  // Later: the click that changed the kind may still be running inside the old content.
  if (_content) {
    // Deletion waits for the event loop; without hiding, the old part would be visible next to the
    // new one until then.
    _content->hide();
    _content->deleteLater();
  }
  // These point to children of the old content, which is about to be deleted. The branches below
  // set again just those the new kind has.
  _layouts = {};
  _selectorFrame = nullptr;
  _style = nullptr;
  _content = new QWidget(this);
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(25);
  const JigsawToolState& state = _controller.state();
  if (state.jigsawType == 3) {
    column->addWidget(psdHint(_content));
    _selectorFrame = onFaintWhite(new JigsawPsdTemplatePanel(_controller), _content);
    // The list takes the spare height, and the hint above keeps its own.
    column->addWidget(_selectorFrame, 1);
  } else if (state.jigsawType == 2) {
    _selectorFrame = onFaintWhite(new JigsawTemplateSelector(_controller, _deps.fetchSvg), _content);
    column->addWidget(_selectorFrame, 1);
  } else if (state.jigsawType == 1) {
    column->addWidget(buildLayoutChoice(_content));
  }
  if (state.jigsawType == 1 || state.jigsawType == 2) {
    auto* look = new QWidget(_content);
    auto* lookColumn = new QVBoxLayout(look);
    lookColumn->setContentsMargins(0, 0, 0, 0);
    lookColumn->setSpacing(15);
    if (state.jigsawType == 1) lookColumn->addWidget(sectionTitle(QStringLiteral("布局"), look));
    // False under an SVG template. The value is given only at construction, which is why shapeOf()
    // includes it: a change has to build new controls.
    _style = new JigsawStyleControls(_controller, !state.hasTemplateOfType(TemplateType::svg), look);
    lookColumn->addWidget(_style);
    column->addWidget(look);
  }
  // Nothing in this kind takes up the spare height, so the stretch pushes its controls to the top.
  if (state.jigsawType == 1) column->addStretch(1);
  _contentSlot->addWidget(_content);
}

void JigsawRightPanel::refresh() {
  const JigsawToolState& state = _controller.state();
  // Comes first, so that freshly built widgets get their values from the lines below in the same
  // pass.
  if (const int shape = shapeOf(state); shape != _shape) {
    _shape = shape;
    rebuildContent();
  }
  // The PSD panel lies on no background while there is no template.
  if (_selectorFrame) {
    // Kind 2 is always tinted, kind 3 only once it has a template. The frame is null for kind 1,
    // so that case doesn't arrive here.
    const bool tinted = state.jigsawType == 2 || !state.psdTemplates.isEmpty();
    _selectorFrame->setStyleSheet(tinted ? QStringLiteral("#jigsawSelectorFrame { background: rgba(255,255,255,15); }")
                                         : QString());
  }
  for (int i = 0; i < 3; ++i) {
    const bool current = state.jigsawType == i + 1;
    _kinds[size_t(i)]->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; font-size: 14px; background: %1; color: %2; }")
            .arg(current ? QStringLiteral("#272729") : QStringLiteral("transparent"),
                 current ? QStringLiteral("white") : QStringLiteral("rgba(255,255,255,128)")));
  }
  for (int i = 0; i < 2; ++i) {
    if (!_layouts[size_t(i)]) continue;
    // Setting the state must not look like a user's choice, or toggled would call the controller
    // from within its own change signal. Checking one radio also unchecks its neighbour, which
    // isn't blocked, but the handler ignores the resulting "off".
    const QSignalBlocker quiet(_layouts[size_t(i)]);
    _layouts[size_t(i)]->setChecked(state.longImageType == i + 1);
  }
  if (_style) _style->refresh();
  // State 1 stands for an export under way: it changes the text, shows the ring and disables the
  // button, so a second export can't be requested by a click meanwhile.
  const bool busy = state.exportState == 1;
  _exportLabel->setText(busy ? QStringLiteral("导出中...") : QStringLiteral("导出"));
  _busyRing->setVisible(busy);
  // All three conditions are needed: at least one photo, an export path and no running export.
  _export->setEnabled(!state.photos.isEmpty() && state.hasExportPath() && !busy);
}
