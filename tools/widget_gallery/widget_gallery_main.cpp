// Renders each shared widget offscreen to a PNG for review: vexilo_widget_gallery <output folder>.
#include <QAbstractAnimation>
#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "fc_pane_gallery_scenes.h"
#include "jigsaw_gallery_scenes.h"
#include "ogp_face_flyout_gallery_scenes.h"
#include "ogp_pane_gallery_scenes.h"
#include "ogp_preview_gallery_scenes.h"
#include "ogp_tools_gallery_scenes.h"
#include "pr_page_gallery_scenes.h"
#include "pr_pane_gallery_scenes.h"
#include "gpr_gallery_scenes.h"
#include "pm_gallery_scenes.h"
#include "pm_page_gallery_scenes.h"
#include "single_model_gallery_scenes.h"
#include "pr_panels_gallery_scenes.h"
#include "pt_tools_gallery_scenes.h"
#include "page/component/common/add_face_mode_toggle_button.h"
#include "page/component/common/ai_image_api_settings_dialog.h"
#include "page/component/common/add_face_region_overlay.h"
#include "page/component/common/app_language.h"
#include "page/component/common/app_style.h"
#include "page/component/common/app_theme.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_builders.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/pr_embedded_raw_jpeg_fade_in.h"
#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/flat_triple_switch.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/left_right_slider.h"
#include "page/component/common/zoomable_viewport.h"
#include "pp_dock_gallery_scenes.h"
#include "pp_gallery_scenes.h"
#include "pp_package_form_gallery_scenes.h"
#include "pp_pane_gallery_scenes.h"
#include "pp_remote_gallery_scenes.h"
#include "pp_share_gallery_scenes.h"
#include "sp_gallery_scenes.h"
#include "theme_gallery_scenes.h"

namespace {

// One row of the table in main(). render() calls build, shows what it returns, and then, if
// pictured is set, asks it which widget to save. The row holds functions rather than widgets, so
// two rows can name the same builder and each still gets a fresh widget of its own, as
// combo_popup.png and standard_widgets.png do.
struct Scene {
  // Joined to the output folder by render(). Its suffix also chooses the image format, as save()
  // is given no format there. Each row needs its own name, because a later scene would overwrite
  // an earlier one's picture.
  const char* fileName;
  // A row written with {} gets QSize's default of -1 by -1, which isEmpty() reports as empty. So
  // does a size with just one side at zero or below.
  QSize size;  // empty: the widget's own size
  // Hands over ownership. A builder that returns a more derived pointer, such as a QMenu or a
  // QMessageBox, fits too, since unique_ptr converts to its base and QWidget's destructor is
  // virtual.
  std::function<std::unique_ptr<QWidget>()> build;
  // What is pictured once the scene shows, when not the scene itself (a pop-up it opens).
  std::function<QWidget*(QWidget& shown)> pictured = {};
};

QImage samplePhoto(QSize size) {
  // A QImage made from a size starts with undefined pixels; the fillRect below covers the whole
  // rectangle, so none of them show.
  QImage image(size, QImage::Format_RGB32);
  QPainter painter(&image);
  // Start and end share x = 0, so the colour changes from top to bottom only.
  QLinearGradient sky(0, 0, 0, size.height());
  sky.setColorAt(0, QColor(0x4A, 0x7B, 0xB7));
  sky.setColorAt(1, QColor(0xE8, 0xC8, 0x9A));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(0xF2, 0xD0, 0xB0));
  // Without this the default pen would draw a thin dark outline around both ovals.
  painter.setPen(Qt::NoPen);
  // For a 1200 x 800 photo this oval is centred at (480, 360) with radii 96 and 120. The second is
  // centred at (780, 400) with radii 80 and 104, a little smaller and lower.
  painter.drawEllipse(QPointF(size.width() * 0.4, size.height() * 0.45), size.height() * 0.12, size.height() * 0.15);
  painter.drawEllipse(QPointF(size.width() * 0.65, size.height() * 0.5), size.height() * 0.1, size.height() * 0.13);
  return image;
}

// A dark page holding the given widgets one under the other.
std::unique_ptr<QWidget> page(const std::vector<QWidget*>& widgets) {
  // The widgets come in as raw pointers and belong to the page afterwards: the layout is installed
  // on root before they are added, so addWidget makes each one a child of root, which deletes it.
  auto root = std::make_unique<QWidget>();
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  // fromRgba keeps the alpha byte of the constant; the QColor constructor that takes a QRgb would
  // ignore it.
  palette.setColor(QPalette::Window, QColor::fromRgba(app_style::kDialogBackground));
  root->setPalette(palette);
  auto* column = new QVBoxLayout(root.get());
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  for (QWidget* widget : widgets) column->addWidget(widget);
  // Takes up the height left over at the bottom, so the widgets stay together at the top instead
  // of being spread over the page.
  column->addStretch(1);
  return root;
}

// Serves two rows of the table: the plain viewport, and the same one with the add-face overlay on
// top, so the two pictures differ by the overlay alone.
std::unique_ptr<QWidget> viewportScene(bool addFaceMode) {
  auto viewport = std::make_unique<ZoomableViewport>();
  viewport->setImage(samplePhoto({1200, 800}));
  viewport->setFitKey(QStringLiteral("sample"));
  if (addFaceMode) {
    auto* overlay = new AddFaceRegionOverlay;
    // The same size as the photo set above. The two are written separately, so a change to one has
    // to be made to the other.
    overlay->setImageSize({1200, 800});
    viewport->addOverlay(overlay);
  }
  return viewport;
}

// Shows one slider of each kind, all with fixed values so that the picture is the same on each
// run. The callbacks do nothing, as nobody moves the sliders.
std::unique_ptr<QWidget> slidersScene() {
  const auto noop = [](double) {};
  auto one = buildParameterSlider(QStringLiteral("柔和度"), 0.35, {.onChanged = noop});
  auto centred = buildBidirectionalSlider(QStringLiteral("曝光"), -0.4, {.onChanged = noop});
  auto gradient = buildGradientBidirectionalSlider(QStringLiteral("色温"), 0.5, {QColor(Qt::blue), QColor(Qt::yellow)},
                                                   {.onChanged = noop});
  // The one slider here without an onChanged: the fields not named in the braces keep their
  // defaults.
  auto disabled = buildParameterSlider(QStringLiteral("锐化（不可用）"), 0.6, {.disabled = true});
  // Linked, yet with different values on the two sides, 0.3 and -0.2, so that left and right can
  // be told apart in the picture.
  auto pair = buildLeftRightBidirectionalSlider(
      {.title = QStringLiteral("眼睛大小"), .linked = true, .leftValue = 0.3, .rightValue = -0.2,
       .onLeftChanged = noop, .onRightChanged = noop});
  // release() gives up each builder's ownership because page() takes raw pointers and makes the
  // widgets its children. Without it each slider would be deleted twice, by its unique_ptr and by
  // the page.
  return page({one.release(), centred.release(), gradient.release(), disabled.release(), pair.release()});
}

std::unique_ptr<QWidget> switchesScene() {
  const QStringList levels{QStringLiteral("重复"), QStringLiteral("标准"), QStringLiteral("相似")};
  const QStringList seats{QStringLiteral("默认"), QStringLiteral("左起"), QStringLiteral("右起")};
  // Made ahead of the list because setActive has to be called on it. The other toggle button in
  // the list stays as constructed, so the picture shows the two next to each other.
  auto* active = new AddFaceModeToggleButton;
  active->setActive(true);
  return page({new FlatTripleSwitch(levels, 1), new FlatTripleSwitch(seats, 0, true, true),
               new FlatTripleSwitch(levels, 2, false), new AddFaceModeToggleButton, active});
}

std::unique_ptr<QWidget> gridScene() {
  return std::make_unique<LazyProjectListGrid>(7, 260, [](int index, QSizeF) {
    // The index counts from zero and the label from one, so index 0 reads "项目 1".
    auto card = std::make_unique<QLabel>(QStringLiteral("项目 %1").arg(index + 1));
    card->setAlignment(Qt::AlignCenter);
    card->setStyleSheet(QStringLiteral("background: #3A3A3C; color: white; border-radius: 8px;"));
    return card;
  });
}

std::unique_ptr<QWidget> dropTargetScene() {
  auto* pane = new QLabel(QStringLiteral("拖入照片或文件夹"));
  pane->setAlignment(Qt::AlignCenter);
  pane->setStyleSheet(QStringLiteral("background: #232326; color: white;"));
  // The drop handler has to be a coroutine to match the expected type, and co_return with nothing
  // before it makes it one that finishes at once. No drop takes place in the gallery, so it has no
  // work to do.
  auto target = std::make_unique<DesktopImageDropTarget>(
      pane, [](std::vector<DropItem>) -> QCoro::Task<> { co_return; }, nullptr);
  return target;
}

// Encodes the sample photo to PNG in memory and gives the widget those bytes, so it goes through
// decoding as it would with a real image, without a file on disk.
std::unique_ptr<QWidget> fadeInImageScene() {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // The format has to be named here: a buffer has no file name from which save() could tell it.
  // The buffer is opened for writing first, and writes straight into png.
  samplePhoto({600, 400}).save(&buffer, "PNG");
  auto created = FadeInImageWidget::create({std::nullopt, std::make_shared<const QByteArray>(png), 300});
  // When the widget cannot be made, the error text is pictured in its place. render() then still
  // succeeds, so such a failure is seen in fade_in_image.png and not in the exit code.
  if (!created) return std::make_unique<QLabel>(created.error());
  return std::move(*created);
}

// A RAW photo's embedded preview beside the look of a photo without one.
std::unique_ptr<QWidget> embeddedRawJpegScene() {
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  samplePhoto({600, 400}).save(&buffer, "JPG");
  // Stands in for reading a RAW file: it ignores the path and gives the same JPEG for each photo.
  // The bytes are captured by value, since the local jpeg is gone once the scene has been
  // returned.
  const auto extract = [jpeg](QString) -> QCoro::Task<QByteArray> { co_return jpeg; };
  // Captures by reference, which is fine because it is called only inside this function. The
  // widget it returns has no owner until it is added to the row's layout.
  const auto box = [&](const char* path) {
    return new PrEmbeddedRawJpegFadeIn(
        {.path = QString::fromLatin1(path), .cacheWidth = 300, .fit = ImageFit::Cover, .width = 150, .height = 100}, extract);
  };
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  // The two boxes differ only in their path, so any difference in the picture comes from the
  // extension, .NEF against .jpg. Nothing here creates files at these paths.
  layout->addWidget(box("/shoot/IMG_1.NEF"));
  layout->addWidget(box("/shoot/IMG_2.jpg"));
  layout->addStretch(1);
  return page({row});
}

// Waits for the listing before handing the dialog over, as a folder listed late would be missing
// from the picture. If the wait fails, it prints a message and returns the dialog anyway: the
// picture is still saved and the scene does not count as failed.
std::unique_ptr<QWidget> listedFileDialogScene() {
  std::unique_ptr<QFileDialog> dialog = fileDialogScene();
  if (!waitForFileDialogListing(*dialog)) std::fprintf(stderr, "the file dialog did not list its folder\n");
  return dialog;
}

// Holds a single button, the one toolTipOf() finds and puts the tool tip over. The tool tip itself
// opens only after this page is shown.
std::unique_ptr<QWidget> toolTipOwnerScene() {
  return page({new QPushButton(QStringLiteral("打开文件夹"))});
}

// The AI image settings on a page: GPT Image 2 on a relay typed in by the user, Nano Banana 2 not set up.
std::unique_ptr<QWidget> aiImageApiSettingsScene() {
  AiImageApiSettings settings;
  settings.setConnection(AiImageModelPreset::image2, {QStringLiteral("https://relay.example.com/v1"), QStringLiteral("sk-demo"),
                                                      QStringLiteral("我的中转站")});
  // Built from settings that are already filled in. The page's layout makes the dialog its child,
  // so grabbing the page draws it as well, which it would not do for a separate window.
  auto* dialog = new AiImageApiSettingsDialog(settings, AiImageModelPreset::image2, {});
  return page({dialog});
}

// Needs a scene that contains a QPushButton. It returns nullptr when no tool tip shows, which
// render() reports as a failed scene.
QWidget* toolTipOf(QWidget& shown) {
  return shownToolTip(*shown.findChild<QPushButton*>(), QStringLiteral("在文件管理器中显示导出的照片"));
}

// Needs a scene that contains a QComboBox, already shown, because the list opens relative to it.
// The combo box belongs to the scene, so the pop-up lives no longer than the scene does.
QWidget* comboPopupOf(QWidget& shown) {
  auto* combo = shown.findChild<QComboBox*>();
  combo->showPopup();
  // view() is only the list inside the pop-up; window() goes up to the top-level frame around it,
  // so the picture includes the border.
  return combo->view()->window();
}

// Builds, shows, settles and saves one scene, in that order. It returns false when the window is
// not exposed in time, when there is nothing to picture, or when the file cannot be written. The
// widget is destroyed on return, so scenes do not pile up over a run.
bool render(const Scene& scene, const QDir& folder) {
  std::unique_ptr<QWidget> widget = scene.build();
  if (scene.size.isEmpty()) {
    widget->adjustSize();
  } else {
    // Qt does not go below a widget's minimum size, so a picture can come out larger than the row
    // asks for.
    widget->resize(scene.size);
  }
  widget->show();
  // Runs the event loop until the window is exposed, for up to five seconds by default. Events
  // that arrive with showing, such as the first layout and paint, are handled here.
  if (!QTest::qWaitForWindowExposed(widget.get())) return false;
  // Queued layout and after-frame work run, and fades jump to their end, before the picture is taken.
  QCoreApplication::sendPostedEvents();
  // Finds only animations that have the widget or something below it as parent. Setting the time
  // to the total duration applies the end value and stops the animation, so a 300 ms fade is
  // complete at once. One that loops forever reports -1 as its total, which Qt treats as 0, so it
  // is pictured at its start.
  for (QAbstractAnimation* animation : widget->findChildren<QAbstractAnimation*>()) {
    animation->setCurrentTime(animation->totalDuration());
  }
  // A second pass, for what the jumps above have queued, such as updates or layout requests from
  // handlers of a finished animation.
  QCoreApplication::sendPostedEvents();
  // Called only once the scene has settled. It may change the scene further, by opening a pop-up
  // or switching a tab, but no events are processed after it here, so it has to wait itself for
  // whatever it starts.
  QWidget* pictured = scene.pictured ? scene.pictured(*widget) : widget.get();
  // grab() renders the widget into a pixmap rather than copying the screen, so it works with the
  // offscreen platform too. An existing file of the same name is replaced.
  return pictured != nullptr && pictured->grab().save(folder.filePath(QString::fromLatin1(scene.fileName)));
}

}  // namespace

// Exits with 0 when each scene was saved, 1 when the folder or at least one picture could not be
// made, and 2 for wrong arguments.
int main(int argc, char** argv) {
  // Has to come before QApplication, which loads its platform plugin while it is constructed. A
  // value already in the environment wins, so the scenes can be run on a real display by setting
  // the variable.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Theme and language are applied before any scene is built, so widgets pick them up as they are
  // constructed.
  applyAppTheme(app);
  applyAppLanguage(app);
  // QApplication has already removed the options it knows from argc and argv, so "-platform
  // minimal out" arrives here as the one argument "out". The dash check makes "--help" print the
  // usage instead of creating a folder of that name.
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: vexilo_widget_gallery <output folder>\n");
    return 2;
  }
  QDir folder(QString::fromLocal8Bit(argv[1]));
  // Creates the folder itself along with any missing parents, and also succeeds when it already
  // exists, so a run can be repeated into the same folder.
  if (!folder.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "cannot create the output folder %s\n", argv[1]);
    return 1;
  }
  // Each row gives file name, size, builder and, where needed, the function that picks or prepares
  // what is pictured. A builder without parameters is named directly; one that takes arguments is
  // wrapped in a lambda that fixes them, which is how ptBatchCompressScene gives several pictures.
  // Building this list makes no widgets: each builder runs only when render() reaches its row.
  // Rows do not depend on each other, so their order decides only the order of rendering.
  const std::vector<Scene> scenes{
      {"zoomable_viewport.png", {800, 500}, [] { return viewportScene(false); }},
      {"add_face_region_overlay.png", {800, 500}, [] { return viewportScene(true); }},
      {"custom_sliders.png", {320, 400}, slidersScene},
      {"switches_and_buttons.png", {340, 260}, switchesScene},
      {"lazy_project_list_grid.png", {760, 620}, gridScene},
      {"desktop_image_drop_target.png", {400, 240}, dropTargetScene},
      {"fade_in_image.png", {300, 200}, fadeInImageScene},
      {"pr_embedded_raw_jpeg.png", {380, 150}, embeddedRawJpegScene},
      {"face_cluster_pane.png", {1000, 700}, [] { return faceClusterPaneScene(samplePhoto); }},
      {"face_box_avatars.png", {420, 180}, [] { return faceBoxAvatarsScene(samplePhoto); }},
      {"jigsaw_grid_preview.png", {700, 560}, [] { return jigsawGridPreviewScene(samplePhoto); }},
      {"jigsaw_template_selector.png", {260, 760}, jigsawTemplateSelectorScene},
      {"jigsaw_svg_preview.png", {720, 480}, [] { return jigsawSvgPreviewScene(samplePhoto); }},
      {"jigsaw_long_preview.png", {520, 720}, [] { return jigsawLongPreviewScene(samplePhoto); }},
      {"jigsaw_psd_preview.png", {720, 480}, [] { return jigsawPsdPreviewScene(samplePhoto); }},
      {"jigsaw_size_dialog.png", {460, 240}, jigsawSizeDialogScene},
      {"jigsaw_psd_panel.png", {260, 400}, [] { return jigsawPsdPanelScene(samplePhoto); }},
      {"jigsaw_dialog_empty.png", {1360, 860}, [] { return jigsawDialogEmptyScene(samplePhoto); }},
      {"jigsaw_dialog_long.png", {1360, 860}, [] { return jigsawDialogLongScene(samplePhoto); }},
      {"jigsaw_dialog_template.png", {1360, 860}, [] { return jigsawDialogTemplateScene(samplePhoto); }},
      {"jigsaw_dialog_psd.png", {1360, 860}, [] { return jigsawDialogPsdScene(samplePhoto); }},
      {"jigsaw_long_progress.png", {420, 200}, jigsawLongProgressScene},
      {"ogp_project_pane.png", {1000, 700}, [] { return ogpProjectPaneScene(samplePhoto); }},
      {"ogp_project_pane_empty.png", {1000, 700}, ogpEmptyProjectPaneScene},
      {"pr_project_pane.png", {1000, 700}, [] { return prProjectPaneScene(samplePhoto); }},
      {"pr_project_pane_empty.png", {1000, 700}, prEmptyProjectPaneScene},
      {"standard_widgets.png", {760, 620}, standardWidgetsScene},
      {"field_context_menu.png", {}, fieldContextMenuScene},
      {"message_box.png", {}, messageBoxScene},
      {"file_dialog.png", {820, 480}, listedFileDialogScene},
      {"tool_tip.png", {320, 120}, toolTipOwnerScene, toolTipOf},
      {"combo_popup.png", {760, 620}, standardWidgetsScene, comboPopupOf},
      {"new_project_dialog.png", {800, 480}, [] { return newProjectDialogScene(); }},
      {"ogp_new_project_dialog.png", {800, 480}, [] { return newProjectDialogScene(QStringLiteral("自动检测闭眼")); }},
      {"photo_details.png", {300, 720}, [] { return photoDetailsScene(samplePhoto); }},
      {"ai_image_api_settings_dialog.png", {480, 640}, aiImageApiSettingsScene},
      {"ogp_image_face_overlay_highlight.png", {1100, 760}, ogpPreviewHighlightScene},
      {"ogp_image_face_overlay_clone_stamp.png", {1100, 760}, ogpPreviewCloneStampScene},
      {"ogp_face_flyout_replace_tab.png", {620, 460}, ogpFaceFlyoutReplaceTabScene},
      {"ogp_face_flyout_expression_tab.png", {240, 480}, ogpFaceFlyoutExpressionTabScene},
      {"ogp_retouch_tool_strip.png", {460, 320}, ogpToolStripScene},
      {"ogp_brush_picker.png", {300, 300}, ogpBrushPickerScene},
      {"ogp_eraser_protection.png", {640, 420}, ogpEraserProtectionScene},
      {"ogp_ai_inpaint_panel_unconfigured.png", {800, 720}, [] { return ogpAiInpaintPanelScene(false); }},
      {"ogp_ai_inpaint_panel_configured.png", {800, 720}, [] { return ogpAiInpaintPanelScene(true); }},
      {"pr_color_panel.png", {320, 4300}, prColorPanelScene, prColorPanelAllOpen},
      {"pr_color_panel_scroll_bar.png", {320, 600}, prColorPanelScene, prColorPanelPointedAndScrolled},
      {"pr_crop_panel_overlay.png", {940, 520}, prCropScene},
      {"pr_preview.png", {700, 460}, prPreviewScene},
      {"pr_page_empty.png", {1280, 760}, prEmptyPageScene},
      {"pr_page_colour.png", {1280, 760}, [] { return prPageScene(0); }},
      {"pr_page_portrait.png", {1280, 760}, [] { return prPageScene(1); }},
      {"pr_page_crop.png", {1280, 760}, [] { return prPageScene(2); }},
      {"pm_background_grid.png", {300, 640}, pmBackgroundGridScene},
      {"pm_matting_backgrounds.png", {656, 216}, pmMattingBackgroundsScene},
      {"pm_id_photo_spec_dialog.png", {400, 520}, pmSpecDialogScene},
      {"pm_id_photo_layout_dialog.png", {1280, 760}, [] { return pmLayoutExportDialogScene(false); }},
      {"pm_id_photo_layout_dialog_turned.png", {1280, 760}, [] { return pmLayoutExportDialogScene(true); }},
      {"pm_sync_settings_dialog.png", {360, 330}, pmSyncSettingsDialogScene},
      {"pm_project_pane.png", {1000, 640}, [] { return pmProjectPaneScene(samplePhoto); }},
      {"pm_project_page_empty.png", {1280, 760}, pmEmptyProjectPageScene},
      {"pm_project_page.png", {1280, 760}, [] { return pmProjectPageScene(samplePhoto); }, pmSettledPage},
      {"pm_project_page_selected.png", {1280, 760}, [] { return pmProjectPageScene(samplePhoto); },
       pmPageWithSelectedPerson},
      {"sr_dialog_empty.png", {1120, 720}, superResolutionEmptyScene},
      {"sr_dialog_prompt.png", {1120, 720}, superResolutionPromptScene},
      {"sr_dialog_running.png", {1120, 720}, [] { return superResolutionRunScene(samplePhoto); }, superResolutionRunning},
      {"face_restoration_page.png", {1280, 760}, [] { return faceRestorationScene(samplePhoto); }, faceRestorationPreviewed},
      {"gpr_progress_dialog.png", {360, 320}, gprProgressDialogScene},
      {"gpr_row_count_dialog.png", {480, 360}, gprRowCountDialogScene},
      {"gpr_empty_id_import_guide.png", {420, 560}, gprEmptyIdImportGuideScene},
      {"gpr_clear_roster_dialog.png", {480, 320}, gprClearRosterDialogScene},
      {"gpr_roster_name_search_dialog.png", {480, 360}, gprRosterNameSearchDialogScene},
      {"gpr_roster_id_grid.png", {360, 420}, gprRosterIdGridScene},
      {"gpr_id_image_rename_dialog.png", {480, 360}, gprIdImageRenameDialogScene},
      {"gpr_group_face_edit_dialog.png", {480, 420}, gprGroupFaceEditDialogScene},
      {"gpr_project_pane.png", {1000, 640}, [] { return gprProjectPaneScene(samplePhoto); }},
      {"gpr_transparent_roster_dialog.png", {1280, 760}, gprTransparentRosterDialogScene},
      {"gpr_shadow_colour_dialog.png", {760, 640}, gprShadowColourDialogScene},
      {"gpr_face_layer.png", {900, 560}, [] { return gprFaceLayerScene(samplePhoto, false); }},
      {"gpr_face_layer_row_lines.png", {900, 560}, [] { return gprFaceLayerScene(samplePhoto, true); }},
      {"pr_curve_parametric.png", {330, 560}, prCurveEditorScene, prCurveParametricHovered},
      {"pr_curve_rgb.png", {330, 420}, prCurveEditorScene, prCurveRgbChannel},
      {"pr_grading_three_wheels.png", {320, 300}, prColorGradingScene},
      {"pr_grading_single_wheel.png", {320, 420}, prColorGradingScene, prGradingSingleWheel},
      {"pr_portrait_face_shape.png", {320, 1500}, prPortraitPanelScene, [](QWidget& w) { return prPortraitFaceTab(w, 0); }},
      {"pr_portrait_eyebrows.png", {320, 1100}, prPortraitPanelScene, [](QWidget& w) { return prPortraitFaceTab(w, 1); }},
      {"pr_portrait_eyes.png", {320, 1100}, prPortraitPanelScene, [](QWidget& w) { return prPortraitFaceTab(w, 2); }},
      {"pr_portrait_nose.png", {320, 1100}, prPortraitPanelScene, [](QWidget& w) { return prPortraitFaceTab(w, 3); }},
      {"pt_batch_compress_empty.png", {1100, 720}, [] { return ptBatchCompressScene(0, false); }},
      {"pt_batch_compress_size_mode.png", {1100, 720}, [] { return ptBatchCompressScene(0, true); }},
      {"pt_batch_compress_file_size_mode.png", {1100, 720}, [] { return ptBatchCompressScene(1, true); }},
      {"pt_image_to_pdf_empty.png", {1100, 720}, [] { return ptImageToPdfScene(false); }},
      {"pt_image_to_pdf.png", {1100, 720}, [] { return ptImageToPdfScene(true); }},
      {"pt_raw_embedded_jpg_empty.png", {460, 330}, [] { return ptRawEmbeddedJpgScene(false); }},
      {"pt_raw_embedded_jpg.png", {460, 330}, [] { return ptRawEmbeddedJpgScene(true); }},
      {"pt_exif_viewer_empty.png", {880, 560}, [] { return ptExifViewerScene(false); }},
      {"pt_exif_viewer.png", {880, 560}, [] { return ptExifViewerScene(true); }},
      {"pt_exif_viewer_reading.png", {880, 560}, ptExifViewerReadingScene},
      {"pt_batch_compress_running.png", {1100, 720}, [] { return ptBatchCompressScene(0, true); },
       ptBatchCompressStartBusy},
      {"pt_image_preview.png", {900, 720}, ptImagePreviewScene},
      {"pt_tools_pane.png", {1100, 620}, ptToolsPaneScene, ptToolsPaneCardHovered},
      {"pt_watermark_empty.png", {1280, 820}, [] { return ptWatermarkScene(0, false); }},
      {"pt_watermark_grid.png", {1280, 820}, [] { return ptWatermarkScene(0, true); }, ptWatermarkPreviewReady},
      {"pt_watermark_tiled.png", {1280, 820}, [] { return ptWatermarkScene(1, true); }, ptWatermarkPreviewReady},
      {"pt_watermark_custom.png", {1280, 820}, [] { return ptWatermarkScene(2, true); }, ptWatermarkPreviewReady},
      {"pp_photo_info_strip.png", {}, [] { return ppPhotoInfoStripScene(samplePhoto); }},
      {"pp_display_flyout.png", {}, ppDisplayFlyoutScene},
      {"pp_phase_badges.png", {}, ppPhaseBadgesScene},
      {"pp_project_pane.png", {1000, 700}, [] { return ppProjectPaneScene(samplePhoto); }},
      {"pp_project_pane_empty.png", {1000, 500}, [] { return ppProjectPaneScene(nullptr); }},
      {"pp_create_project_dialog.png", {}, ppCreateProjectDialogScene},
      {"pp_setting_dialog.png", {620, 700}, ppSettingDialogScene,
       [](QWidget& shown) { return ppSettingDialogOnTab(shown, 0); }},
      {"pp_setting_dialog_watermark.png", {620, 700}, ppSettingDialogScene,
       [](QWidget& shown) { return ppSettingDialogOnTab(shown, 1); }},
      {"pp_setting_dialog_packages.png", {620, 700}, ppSettingDialogScene,
       [](QWidget& shown) { return ppSettingDialogOnTab(shown, 2); }},
      {"pp_preset_manager.png", {900, 720}, ppPresetManagerScene, ppLoadedPresetManager},
      {"pp_watermark_section.png", {620, 520}, ppWatermarkSectionScene},
      {"pp_upsell_package_tiles.png", {560, 260}, ppUpsellPackageTilesScene},
      {"pp_package_section.png", {620, 640}, ppPackageSectionScene, ppLoadedPackageSection},
      {"pp_package_form.png", {440, 720}, ppPackageFormScene},
      {"pp_template_manager.png", {560, 720}, ppTemplateManagerScene, ppLoadedTemplateDialog},
      {"pp_template_picker.png", {480, 720}, ppTemplatePickerScene, ppLoadedTemplateDialog},
      {"pp_template_form.png", {440, 800}, ppTemplateFormScene},
      {"pp_marking_controls.png", {}, [] { return ppMarkingControlsScene(samplePhoto); }},
      {"pp_star_filter_bar.png", {900, 40}, ppStarFilterBarScene},
      {"pp_slide_show_paused.png", {1100, 700}, [] { return ppSlideShowScene(samplePhoto, true); }},
      {"pp_slide_show_empty.png", {1100, 700}, [] { return ppSlideShowScene(samplePhoto, false); }},
      {"pp_watermark_layer.png", {}, [] { return ppWatermarkLayerScene(samplePhoto); }},
      {"pp_photo_remark_dialog.png", {480, 520}, [] { return ppPhotoRemarkDialogScene(samplePhoto); }},
      {"pp_pick_gallery.png", {1280, 800}, [] { return ppPickGalleryScene(samplePhoto, false); }},
      {"pp_pick_grid.png", {1280, 800}, [] { return ppPickGridScene(samplePhoto); }},
      {"pp_remote_pick_dialog.png", {900, 560}, [] { return ppRemotePickDialogScene(true); }},
      {"pp_remote_pick_cloud_only.png", {1000, 780}, [] { return ppRemotePickDialogScene(false); }},
      {"pp_star_export_filter.png", {420, 260}, ppStarExportFilterScene},
      {"pp_confirm_dock.png", {900, 220}, ppConfirmDockScene},
      {"pp_confirm_summary.png", {420, 330}, ppConfirmSummaryScene},
      {"pp_package_chooser.png", {560, 600}, ppPackageChooserScene},
      {"pp_pick_share_dialog.png", {400, 500}, [] { return ppShareLinkDialogScene(false); }, ppLoadedShareLinkDialog},
      {"pp_delivery_share_dialog.png", {400, 520}, [] { return ppShareLinkDialogScene(true); }, ppLoadedShareLinkDialog},
      {"sp_photo_grid.png", {1280, 760}, [] { return spPhotoGridScene(samplePhoto, false); }},
      {"sp_photo_grid_masonry.png", {1280, 760}, [] { return spPhotoGridScene(samplePhoto, true); }},
      {"sp_project_page.png", {1400, 800}, [] { return spProjectPageScene(samplePhoto); }},
      {"sp_project_page_display_flyout.png", {1400, 800}, [] { return spProjectPageScene(samplePhoto); },
       spOpenDisplayFlyout},
      {"sp_export_photos_dialog.png", {1400, 800}, [] { return spProjectPageScene(samplePhoto); },
       spOpenExportDialog},
      {"sp_create_project_dialog.png", {1000, 800}, spCreateProjectDialogScene},
      {"sp_detection_settings.png", {1400, 900}, [] { return spProjectPageScene(samplePhoto); },
       spOpenDetectionSettings},
      {"pp_pick_gallery_compare.png", {1280, 800}, [] { return ppPickGalleryScene(samplePhoto, true); }},
      {"pt_image_preview_zoomed.png", {900, 720}, ptImagePreviewScene, ptImagePreviewZoomedIn},
      {"pr_portrait_mouth.png", {320, 1100}, prPortraitPanelScene, [](QWidget& w) { return prPortraitFaceTab(w, 4); }},
  };
  int failures = 0;
  // Goes on after a failure, so one run names each scene that could not be rendered and still
  // saves the others.
  for (const Scene& scene : scenes) {
    if (render(scene, folder)) continue;
    std::fprintf(stderr, "could not render %s\n", scene.fileName);
    ++failures;
  }
  // The number of failures is not used as the exit code: Unix keeps only its low eight bits, so
  // 256 failures would read as 0, a success.
  return failures == 0 ? 0 : 1;
}
