// The export dialog: confirm waits for a folder, a cancelled picker keeps the folder, PSD and the material
// pack hide the quality (which is still passed on), the scope labels carry their counts, and the target
// folder is the chosen one joined with the result folder's name.
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "optimal_group_photo/page/dialogs/ogp_export_dialog.h"
#include "optimal_group_photo_tools/ogp_dialog_test_window.h"
#include "page/component/common/dialog_route.h"

namespace {

// Opens the export dialog on a real route over a shown window and drives it through its buttons.
// The folder picker is replaced by a coroutine that answers from the `picks` queue and notes where
// it was asked to start, while each confirmed choice is collected in `confirmed`. An answer must
// be queued before the button that opens the picker is clicked, which pick() takes care of, and
// posted work must settle before results are read. The tests then compare what the dialog shows
// with what it hands to its caller.
class ExportDialogTest : public testing::Test {
 protected:
  OgpExportDialog* open(std::optional<QString> initialDirectory) {
    // The four counts all differ, so a count put on the wrong scope label shows up in the label
    // test. The preset scope is `edited`, not the first in the row.
    OgpExportDialogInputs inputs{12, 3, 5, 7, QStringLiteral("最佳合照结果"), PrExportScope::edited, std::move(initialDirectory)};
    auto dialog = std::make_unique<OgpExportDialog>(
        std::move(inputs), [this](OgpExportChoice choice) { confirmed.push_back(choice); },
        [this](QString startFolder) -> QCoro::Task<std::optional<QString>> {
          ++pickerOpenings;
          pickerStarts.push_back(startFolder);
          // The front is copied before it is popped; a reference to it would dangle after
          // pop_front().
          std::optional<QString> answer = picks.empty() ? std::nullopt : picks.front();
          if (!picks.empty()) picks.pop_front();
          co_return answer;
        });
    // Ownership moves to the route here, so the dialog is looked up again below and handed out as
    // a plain pointer. It is null if no open route is found, hence the check in each test.
    DialogRoute::open(window.get(), std::move(dialog));
    ogp_test::settle();
    return ogp_test::openDialog<OgpExportDialog>(*window);
  }
  // The answer is queued first because the picker takes it as soon as it opens. Settling
  // afterwards lets the dialog take in the result before the caller looks.
  void pick(OgpExportDialog& dialog, std::optional<QString> answer) {
    picks.push_back(std::move(answer));
    dialog.chooseDirectoryButton()->click();
    ogp_test::settle();
  }

  std::unique_ptr<QWidget> window = ogp_test::shownWindow();
  std::deque<std::optional<QString>> picks;
  int pickerOpenings = 0;
  QStringList pickerStarts;
  std::vector<OgpExportChoice> confirmed;
};

TEST_F(ExportDialogTest, ConfirmWaitsForAFolderAndACancelledPickerKeepsIt) {
  OgpExportDialog* dialog = open(std::nullopt);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->title(), QStringLiteral("导出设置"));
  EXPECT_EQ(dialog->directoryLabel()->text(), QStringLiteral("未选择保存位置"));
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());
  // click() on a disabled button does nothing, so no choice may arrive.
  dialog->confirmButton()->click();
  EXPECT_TRUE(confirmed.empty());

  // Two ways of choosing nothing, no value and an empty path. Both must open the picker, and
  // neither may enable the confirm button.
  pick(*dialog, std::nullopt);
  pick(*dialog, QString());
  EXPECT_EQ(pickerOpenings, 2);
  EXPECT_FALSE(dialog->directory().has_value()) << "a cancelled or empty answer chooses nothing";
  EXPECT_FALSE(dialog->confirmButton()->isEnabled());

  pick(*dialog, QStringLiteral("/Users/a/Desktop"));
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  EXPECT_EQ(dialog->directoryLabel()->text(), QStringLiteral("/Users/a/Desktop"));
  pick(*dialog, std::nullopt);
  EXPECT_EQ(dialog->directory(), std::optional<QString>(QStringLiteral("/Users/a/Desktop")))
      << "a cancelled picker keeps the earlier folder";

  // Four openings, four starts: the first three had no folder yet and pass an empty string, the
  // last one follows the Desktop pick.
  EXPECT_EQ(pickerStarts, (QStringList{QString(), QString(), QString(), QStringLiteral("/Users/a/Desktop")}))
      << "the chooser opens at the folder shown";

  dialog->confirmButton()->click();
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].folder, QStringLiteral("/Users/a/Desktop"));
  // The target is the chosen folder plus the result name given in the inputs. The plain folder is
  // passed on beside it.
  EXPECT_EQ(confirmed[0].targetFolder, QStringLiteral("/Users/a/Desktop/最佳合照结果"));
  EXPECT_EQ(confirmed[0].scope, PrExportScope::edited);
  // The format, quality and size were not touched, so these are the dialog's defaults; size 0 is
  // the choice labelled as the original size.
  EXPECT_EQ(confirmed[0].format, OgpExportFormat::jpg);
  EXPECT_EQ(confirmed[0].quality, 98);
  EXPECT_EQ(confirmed[0].outputSize, 0);
  ogp_test::settle();
  // Confirming only calls back, so the caller decides when to close and the same dialog must still
  // be open.
  EXPECT_EQ(ogp_test::openDialog<OgpExportDialog>(*window), dialog) << "the caller closes the dialog, not the dialog itself";
}

TEST_F(ExportDialogTest, AProposedFolderIsReadyAtOnce) {
  OgpExportDialog* dialog = open(QStringLiteral("/srv/out"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  pick(*dialog, std::nullopt);
  // The picker gave no folder, so the proposed one stays and is used for the target below.
  EXPECT_EQ(pickerStarts, QStringList{QStringLiteral("/srv/out")}) << "the chooser opens at the proposed folder";
  dialog->confirmButton()->click();
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].targetFolder, QStringLiteral("/srv/out/最佳合照结果"));
  // Cancel, unlike confirm, does close the dialog, even after a choice has been confirmed.
  dialog->cancelButton()->click();
  ogp_test::settle();
  EXPECT_EQ(ogp_test::openDialog<OgpExportDialog>(*window), nullptr);
}

TEST_F(ExportDialogTest, LayeredFormatsHideTheQualityButStillPassIt) {
  OgpExportDialog* dialog = open(QStringLiteral("/srv/out"));
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->qualitySection()->isVisibleTo(dialog));
  // 95 is not the default 98, so a quality silently reset by a format change would be noticed.
  dialog->qualityButton(95)->click();
  struct Case {
    OgpExportFormat format;
    bool qualityShown;
  };
  // Goes through both layered formats, back to JPG to see the section return, and ends on PSD so
  // that the confirm below happens with the quality hidden.
  for (const Case& c : {Case{OgpExportFormat::psd, false}, Case{OgpExportFormat::materialPack, false},
                        Case{OgpExportFormat::jpg, true}, Case{OgpExportFormat::psd, false}}) {
    dialog->formatButton(c.format)->click();
    EXPECT_EQ(dialog->qualitySection()->isVisibleTo(dialog), c.qualityShown) << static_cast<int>(c.format);
    EXPECT_TRUE(dialog->qualityButton(95)->isChecked()) << "the earlier quality stays chosen";
  }
  dialog->sizeButton(2000)->click();
  dialog->scopeButton(PrExportScope::all)->click();
  dialog->confirmButton()->click();
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].format, OgpExportFormat::psd);
  // The hidden quality is still part of the choice, so the caller gets 95 for a PSD as well.
  EXPECT_EQ(confirmed[0].quality, 95);
  EXPECT_EQ(confirmed[0].outputSize, 2000);
  EXPECT_EQ(confirmed[0].scope, PrExportScope::all);
}

TEST_F(ExportDialogTest, ChoicesCarryTheirLabelsAndCounts) {
  OgpExportDialog* dialog = open(std::nullopt);
  ASSERT_NE(dialog, nullptr);
  const std::pair<PrExportScope, const char*> scopes[] = {{PrExportScope::all, "全部 (12)"},
                                                           {PrExportScope::selected, "已选 (3)"},
                                                           {PrExportScope::edited, "已修 (5)"},
                                                           {PrExportScope::unedited, "未修 (7)"}};
  for (const auto& [scope, label] : scopes) EXPECT_EQ(dialog->scopeButton(scope)->text(), QString::fromUtf8(label));
  // The checked scope comes from the inputs, whereas the checked format, quality and size at the
  // end of this test are the dialog's own.
  EXPECT_TRUE(dialog->scopeButton(PrExportScope::edited)->isChecked());
  // The number is both the key of the button and the value passed on when confirming; the label is
  // only its display text.
  const std::pair<int, const char*> qualities[] = {{98, "最佳"}, {95, "高"}, {85, "中"}, {70, "低"}};
  for (const auto& [quality, label] : qualities) EXPECT_EQ(dialog->qualityButton(quality)->text(), QString::fromUtf8(label));
  const std::pair<int, const char*> sizes[] = {{0, "原图"}, {4000, "4000 px"}, {2000, "2000 px"}, {1000, "1000 px"}};
  // Size 0 stands for no resizing in the list of choices and is labelled as the original; the
  // others are given in pixels.
  for (const auto& [size, label] : sizes) EXPECT_EQ(dialog->sizeButton(size)->text(), QString::fromUtf8(label));
  const std::pair<OgpExportFormat, const char*> formats[] = {
      {OgpExportFormat::jpg, "JPG"}, {OgpExportFormat::psd, "PSD"}, {OgpExportFormat::materialPack, "素材包"}};
  for (const auto& [format, label] : formats) EXPECT_EQ(dialog->formatButton(format)->text(), QString::fromUtf8(label));
  EXPECT_TRUE(dialog->formatButton(OgpExportFormat::jpg)->isChecked());
  EXPECT_TRUE(dialog->qualityButton(98)->isChecked());
  EXPECT_TRUE(dialog->sizeButton(0)->isChecked());
}

}  // namespace
