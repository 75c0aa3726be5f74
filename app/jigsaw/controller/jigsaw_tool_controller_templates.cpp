/*
 * Handles the choice of a template and of the jigsaw kind, and loads the SVG templates that choice
 * needs. Each choice clears the drag and cell offsets, sets the size and asks for a fresh
 * automatic scale. SVG files arrive later: ensureSvgParsed fills in slots and size once the text
 * is there. The counter _selection rises with each choice made here, so a slow reply for an
 * earlier choice can be recognised and dropped.
 */
#include <QPointer>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/svg_template.h"
#include "jigsaw/data/svg_template_parser.h"
#include "jigsaw/data/template_presets.h"

void JigsawToolController::selectTemplate(const JigsawTemplate& chosen) {
  _state.selectedTemplate = chosen;
  // Must rise before ensureSvgParsed starts below, because that call remembers the number to
  // recognise its own selection.
  ++_selection;
  changeIndex(-1);
  resetDragOffset();
  resetAllImageCellOffsets();
  _state.needsAutoScale = true;
  switch (chosen.type) {
    // The size of an SVG template is known only after parsing, so until then the previous size
    // stays.
    case TemplateType::svg: startWithoutWaiting(ensureSvgParsed()); break;
    case TemplateType::grid:
      _state.templateWidth = _state.templateHeight = _state.jigsawWidth = _state.jigsawHeight = 1200;
      break;
    case TemplateType::psd:
      if (const PsdLayout* psd = chosen.psd()) {
        _state.templateWidth = _state.jigsawWidth = psd->canvasWidth;
        _state.templateHeight = _state.jigsawHeight = psd->canvasHeight;
      }
      break;
  }
  notify();
}

// Any existing selection is kept, whatever its type; otherwise the first preset for two photos is
// taken.
void JigsawToolController::selectFirstGridTemplateIfNone() {
  if (_state.selectedTemplate) return;
  const QList<JigsawTemplate> firsts = TemplatePresets::getTemplatesByCount(2);
  if (firsts.isEmpty()) return;
  _state.selectedTemplate = firsts.front();
  ++_selection;
}

// Switches the kind and starts both template listings without waiting. The SVG one returns at once
// when already loaded, while the PSD one lists the store again. Kind 3 keeps a selected PSD
// template, and otherwise takes the first one or none.
void JigsawToolController::changeJigsawType(int type) {
  _state.jigsawType = type;
  startWithoutWaiting(loadSvgTemplates());
  startWithoutWaiting(loadPsdTemplates());
  if (type == 2) {
    selectFirstGridTemplateIfNone();
  } else if (type == 3 && !_state.hasTemplateOfType(TemplateType::psd)) {
    const QList<JigsawTemplate> psdTemplates = buildPsdTemplates();
    if (psdTemplates.isEmpty()) _state.selectedTemplate.reset();
    else _state.selectedTemplate = psdTemplates.front();
    ++_selection;
    if (const PsdLayout* psd = psdTemplates.isEmpty() ? nullptr : psdTemplates.front().psd()) {
      _state.templateWidth = psd->canvasWidth;
      _state.templateHeight = psd->canvasHeight;
    }
  }
  changeIndex(-1);
  resetDragOffset();
  resetAllImageCellOffsets();
  _state.needsAutoScale = true;
  if (type == 2 || type == 3) {
    // Kinds 2 and 3 share the template size, with 1200 for an unset side.
    _state.jigsawWidth = _state.templateWidth > 0 ? _state.templateWidth : 1200;
    _state.jigsawHeight = _state.templateHeight > 0 ? _state.templateHeight : 1200;
  } else {
    // For a long strip 0 means not chosen yet; updateLongImageRealSize fills in the measured size
    // later.
    _state.jigsawWidth = std::max(_state.longImageWidth, 0);
    _state.jigsawHeight = std::max(_state.longImageHeight, 0);
  }
  notify();
}

// Fetches the SVG template list until one load has succeeded. Calls made while the first is still
// under way fetch it too, since the flag is set only at the end.
QCoro::Task<> JigsawToolController::loadSvgTemplates() {
  if (_state.svgTemplatesLoaded || !_deps.fetchSvgTemplateList) co_return;
  const QPointer<JigsawToolController> alive(this);
  const QJsonObject envelope = co_await _deps.fetchSvgTemplateList();
  // An ill-formed envelope throws here: the flag stays down and the next change of kind tries again.
  const SvgTemplateGroups groups = svgTemplateGroupsFromEnvelope(envelope);
  TemplatePresets::SvgTemplateMap templates;
  for (auto group = groups.begin(); group != groups.end(); ++group)
    for (const SvgTemplate& entry : group.value()) templates[group.key()].append(entry.toJigsawTemplate());
  // The presets do not belong to this controller, so they are stored even if it was destroyed
  // during the fetch.
  TemplatePresets::setSvgTemplates(templates);
  if (!alive) co_return;
  _state.svgTemplatesLoaded = true;
  notify();
}

// Fetches and parses the selected SVG file, then replaces the template with one that has slots and
// text. If the fetch or the parsing fails, the selection stays as it was, unparsed.
QCoro::Task<> JigsawToolController::ensureSvgParsed() {
  if (!_state.hasTemplateOfType(TemplateType::svg) || !_deps.fetchSvgText) co_return;
  const JigsawTemplate parsing = *_state.selectedTemplate;
  const quint64 selection = _selection;
  const QPointer<JigsawToolController> alive(this);
  const std::expected<QString, QString> text = co_await _deps.fetchSvgText(parsing.svg()->url);
  if (!alive || !text) co_return;
  const auto parsed = parseSvgTemplate(*text, parsing.photoCount);
  if (!parsed) co_return;
  // Another template, or the same one picked again, was selected while the file was on its way.
  if (selection != _selection || !_state.selectedTemplate || _state.selectedTemplate->id != parsing.id) co_return;
  // Keeping the text lets the export draw the artwork without fetching it again.
  _state.selectedTemplate = JigsawTemplate{parsing.id, parsing.name, parsing.photoCount, TemplateType::svg,
                                           SvgLayout{parsing.svg()->url, parsed->slots, *text}};
  _state.templateWidth = _state.jigsawWidth = parsed->width;
  _state.templateHeight = _state.jigsawHeight = parsed->height;
  notify();
}
