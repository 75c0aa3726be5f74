// The confirm dock on the pick page over the real controller and database: its count text and limits, the
// chips of the chosen packages and the chooser they open, the summary question and its answers, the
// chooser instead of the summary while packages must be chosen, and "已确认" with "撤销".
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>

#include <memory>

#include "page/component/common/dialog_route.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/dock/pp_pick_confirm_dock.h"
#include "pick_photo/page/package/pp_pick_upsell_package_dialog_list.h"
#include "pick_photo/page/package/pp_pick_package_chooser.h"
#include "pick_photo/page/package/pp_upsell_package_pick_tile.h"
#include "pick_photo/page/pick_photo_page.h"
#include "pp_cached_pick_fixture.h"
#include "routes/service_registry.h"
#include "support/pump_until.h"

namespace {

using test_support::ptClickOn;
using test_support::pumpUntil;

// The buying conditions of a test project, which projectWith writes into its pp_project_settings
// row. The defaults mean no base count and nothing to buy.
struct Quota {
  // An empty value is stored as NULL, meaning no base at all, and differs from 0: one pick of five
  // photos shows "1 / 5" without a base, while a base of 0 with upsell off blocks the pick.
  std::optional<int> baseCount;
  int upsellEnabled = 0;
  // In cents for each photo over the base: 12 picks against a base of 10 at 550 come to 1100
  // cents, shown as ¥11.
  int perPhotoExtraCents = 0;
  int allowMulti = 0;
};

// Each test writes its rows first (projectWith, then addPackage and chooseStored), then calls
// openPage, which builds the page over them. After that the test acts with clicks and keys and
// looks widgets up by object name or text. Writes run asynchronously, so settlePage has to come
// before a check of the stored phase.
class PpPickConfirmDockTest : public pp_test::PpCachedPickFixture {
 protected:
  // Dialogs are finished while the page still exists, because openDialog searches the page's
  // children. The loop ends since a finished route is no longer reported, and a test that never
  // opened a page gets nullptr at once.
  void TearDown() override {
    while (auto* route = openDialog()) route->finish();
    page.reset();
    // Objects handed to deleteLater go now, before the base fixture takes down what they may still
    // use; a plain processEvents call need not deliver deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PpPickFixture::TearDown();
  }

  // A tick-mode project of `photos` photos, the first `selected` of them selected.
  std::int64_t projectWith(int photos, int selected, Quota quota) {
    projectId = makeProject({.pickMode = 0});
    for (int index = 0; index < photos; ++index) {
      // Padded to three digits, so index 7 gives p007.jpg and sorting by name keeps the order of
      // the indexes.
      const QString name = QStringLiteral("p%1.jpg").arg(index, 3, 10, QLatin1Char('0'));
      writePhoto(name);
      addImage(projectId, name, index < selected ? 1 : 0);
    }
    // addImage receives the bare name, so this one statement gives each row of the project its
    // full path in the folder the photos were written to.
    exec(QStringLiteral("UPDATE pp_images SET path = '%1/' || name WHERE project_id = %2").arg(shots()).arg(projectId));
    // An UPDATE changes existing rows only, so makeProject has to run before this for the settings
    // row to be there.
    exec(QStringLiteral("UPDATE pp_project_settings SET base_selectable_count = %1, upsell_enabled = %2, "
                        "upsell_per_photo_extra = %3, upsell_packages_allow_multi = %4 WHERE project_id = %5")
             .arg(quota.baseCount ? QString::number(*quota.baseCount) : QStringLiteral("NULL"))
             .arg(quota.upsellEnabled)
             .arg(quota.perPhotoExtraCents)
             .arg(quota.allowMulti)
             .arg(projectId));
    return projectId;
  }
  // Adds a package to the current project, so projectWith must have set projectId. Packages start
  // with no services, no strike price and no recommendation.
  std::int64_t addPackage(const QString& name, int photos, int priceCents, int required = 0, int sortOrder = 0) {
    exec(QStringLiteral("INSERT INTO pp_project_upsell_package (project_id, name, photo_count, price_cents, "
                        "services_json, strike_price_cents, is_recommended, is_required, sort_order) VALUES "
                        "(%1, '%2', %3, %4, '[]', 0, 0, %5, %6)")
             .arg(projectId)
             .arg(name)
             .arg(photos)
             .arg(priceCents)
             .arg(required)
             .arg(sortOrder));
    // Reads the new row's id back as the highest one, which holds while ids grow with each insert.
    // A query without a result gives 0.
    return queryText(QStringLiteral("SELECT max(id) FROM pp_project_upsell_package")).value_or(QString()).toLongLong();
  }
  // Takes a JSON array of package ids such as "[3,4]" and stores it as the customer's choice. The
  // tests call it before openPage, so the page starts with these packages already chosen.
  void chooseStored(const QString& idsJson) {
    exec(QStringLiteral("UPDATE pp_project_settings SET selected_upsell_package_ids = '%1' WHERE project_id = %2")
             .arg(idsJson)
             .arg(projectId));
  }

  // Builds and shows the page for projectId. Navigation is cut off: pushing and popping pages do
  // nothing, and the page is told it is topmost. A failed ASSERT here leaves only this method, not
  // the test that called it.
  void openPage() {
    page = std::make_unique<PickPhotoPage>(
        PickPhotoPageDeps{
            .registry = registry,
            .images = images,
            .clock = clock(),
            .makeController = [this](PpProject project,
                                     std::optional<QSet<QString>> pickOnly) { return newController(std::move(project), std::move(pickOnly)); },
            .pushPage = [](std::unique_ptr<QWidget>) {},
            .popPage = [] {},
            .isTopmost = [](const QWidget*) { return true; },
        },
        project(projectId).value_or(PpProject{}));
    // Wide enough for the dock to reach its maximum width with room on both sides, which the
    // geometry checks rely on.
    page->resize(1280, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    settlePage();
  }
  // Waits until the controller has no work left, then delivers the queued events so the widgets
  // show the result. Without a controller only the events are processed.
  void settlePage() {
    if (PickPhotoController* controller = page->controller()) await(controller->idle());
    QCoreApplication::processEvents();
  }
  PickPhotoController& pageController() const { return *page->controller(); }
  PpPickConfirmDock* dock() const { return page->dock(); }
  // The label holds rich text, so it is reduced to plain text first. Non-breaking spaces become
  // ordinary ones, which lets the tests write the expected text with normal spaces. A missing
  // label gives an empty string.
  QString countText() const {
    auto* label = dock()->findChild<QLabel*>(QStringLiteral("ppPickDockCount"));
    return label ? QTextDocumentFragment::fromHtml(label->text()).toPlainText().replace(QChar(0xA0), u' ') : QString();
  }
  // Several children may share a name while some are hidden, so the first visible one is returned.
  // A nullptr therefore means absent or hidden, and the tests read it as "not shown". A child also
  // counts as hidden while one of its parents is.
  template <class T>
  T* visibleChild(QWidget* in, const QString& name) const {
    for (T* found : in->findChildren<T*>(name))
      if (found->isVisible()) return found;
    return nullptr;
  }
  QPushButton* dockButton(const QString& name) const { return visibleChild<QPushButton>(dock(), name); }
  // A finished route can stay a child of the page until it is deleted, so it is skipped; a dialog
  // counts as closed from the moment it finishes.
  DialogRoute* openDialog() const {
    if (!page) return nullptr;
    for (auto* route : page->findChildren<DialogRoute*>())
      if (!route->isFinished()) return route;
    return nullptr;
  }
  // Finds a button by its exact text in the open dialog, which also tells the dialogs apart: "确定"
  // is looked for to recognise the summary.
  QPushButton* dialogButton(const QString& text) const {
    DialogRoute* route = openDialog();
    if (route == nullptr) return nullptr;
    for (auto* button : route->findChildren<QPushButton*>())
      if (button->text() == text && button->isVisible()) return button;
    return nullptr;
  }
  // Collects the texts in the order findChildren yields them, hidden labels included. Without an
  // open dialog the list is empty.
  QStringList dialogLabels(const QString& name) const {
    QStringList texts;
    if (DialogRoute* route = openDialog())
      for (auto* label : route->findChildren<QLabel*>(name)) texts << label->text();
    return texts;
  }
  // Gives nullptr both when no dialog is open and when the open one is not the chooser, so a test
  // can tell the chooser from the summary.
  PpPickPackageChooser* openChooser() const {
    DialogRoute* route = openDialog();
    return route ? route->findChild<PpPickPackageChooser*>() : nullptr;
  }

  // Declared before the page, so it is destroyed after it, even if TearDown did not reset the
  // page.
  ServiceRegistry registry;
  std::unique_ptr<PickPhotoPage> page;
  // Set by projectWith and read by the other helpers; 0 until then.
  std::int64_t projectId = 0;
};

TEST_F(PpPickConfirmDockTest, TheCountTextShowsThePickAgainstItsLimitAndTheAmountDue) {
  struct Case {
    const char* name;
    int photos;
    int selected;
    Quota quota;
    int packages;       // optional packages of one photo each, none chosen
    const char* count;  // "" for no dock
    const char* total;  // "" for no "合计"
  };
  // With something to buy (a price per photo or a package) every photo of the project may be picked, so
  // the limit is the project's photo count; with nothing to buy it is the base.
  for (const Case& c : {
           // In the priced case two photos over the base cost 2 × 550 cents, hence "合计 ¥11". With
           // a package on offer but none chosen the limit rises to 14 while nothing is due, so no
           // total appears.
           Case{"nothing picked", 3, 0, Quota{}, 0, "", ""},
           Case{"one of five, no limits", 5, 1, {}, 0, "已选  1 / 5", ""},
           Case{"over the base with upsell off", 14, 12, {.baseCount = 10}, 0, "已选  12 / 10", ""},
           Case{"over the base with upsell off and a package", 14, 12, {.baseCount = 10}, 1, "已选  12 / 10", ""},
           Case{"over the base with a price per photo", 14, 12,
                {.baseCount = 10, .upsellEnabled = 1, .perPhotoExtraCents = 550}, 0, "已选  12 / 14", "合计 ¥11"},
           Case{"over the base with upsell on and a package", 14, 12, {.baseCount = 10, .upsellEnabled = 1}, 1,
                "已选  12 / 14", ""},
           Case{"upsell on with nothing to buy", 14, 12, {.baseCount = 10, .upsellEnabled = 1}, 0, "已选  12 / 10", ""},
       }) {
    SCOPED_TRACE(c.name);
    projectWith(c.photos, c.selected, c.quota);
    for (int index = 0; index < c.packages; ++index) addPackage(QStringLiteral("加一张%1").arg(index), 1, 900);
    openPage();
    // An empty expected count stands for a hidden dock, and then the text and geometry are not
    // looked at.
    const bool shown = QByteArray(c.count).size() > 0;
    EXPECT_EQ(dock()->isVisible(), shown);
    if (shown) {
      const QString text = countText();
      // Only the beginning is compared, because the amount due follows the count in the same
      // label.
      EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.count))) << text.toStdString();
      EXPECT_EQ(text.contains(QStringLiteral("合计")), QByteArray(c.total).size() > 0) << text.toStdString();
      if (QByteArray(c.total).size() > 0) {
        EXPECT_TRUE(text.trimmed().endsWith(QString::fromUtf8(c.total))) << text.toStdString();
      }
      // Centred, 36 above the page's bottom, at most 800 wide.
      EXPECT_EQ(dock()->geometry().bottom() + 1, page->height() - PpPickConfirmDock::kBottomGap);
      EXPECT_EQ(dock()->width(), PpPickConfirmDock::kMaxWidth);
      // QRect::center rounds down, but equally for both: a dock from 240 to 1039 and a page from 0
      // to 1279 both give 639.
      EXPECT_EQ(dock()->geometry().center().x(), page->rect().center().x());
    }
    // The page goes before the next case creates its project, so no page is left on the earlier
    // one.
    page.reset();
  }
}

TEST_F(PpPickConfirmDockTest, ThePickedCountIsDrawnInTheAccentGreen) {
  projectWith(4, 2, {});
  openPage();
  auto* label = dock()->findChild<QLabel*>(QStringLiteral("ppPickDockCount"));
  ASSERT_NE(label, nullptr);
  // The label is painted into an image, since the colour sits inside its rich text and is best
  // checked on the pixels.
  const QImage shown = label->grab().toImage();
  int green = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QColor colour = shown.pixelColor(x, y);
      // The accent is red 0, green 230, blue 75, so the limits leave some room around it. Blended
      // pixels at the edges of the figure may fall outside, which is why a count above 20 is
      // enough.
      if (colour.green() > 180 && colour.red() < 60 && colour.blue() < 110) ++green;
    }
  EXPECT_GT(green, 20) << "the figure 2 in #00E64B";
}

TEST_F(PpPickConfirmDockTest, ThePhotosBeneathShowBlurredThroughTheDock) {
  projectWith(24, 2, {});  // grey photos under a dark glass
  openPage();
  auto* count = dock()->findChild<QLabel*>(QStringLiteral("ppPickDockCount"));
  ASSERT_NE(count, nullptr);
  // Between the count text and the divider nothing of the dock's own is drawn but the glass.
  const QPoint glass = dock()->mapTo(page.get(), QPoint(count->geometry().right() + 60, dock()->height() / 2));
  // The mean of the three channels at one point of the whole page, grabbed anew on each call, so
  // the dock is painted together with what lies beneath it.
  const auto brightness = [&] {
    const QColor colour = page->grab().toImage().pixelColor(glass);
    return (colour.red() + colour.green() + colour.blue()) / 3;
  };
  // Thumbnails arrive and fade in over time, so the check repeats. The fade follows the fixture's
  // clock, which stands still unless it is advanced here. The threshold of 50 is about twice the
  // bare glass.
  EXPECT_TRUE(pumpUntil([&] {
    clock()->advanceBy(50);  // the thumbnails' fade-in
    return brightness() > 50;
  })) << "the plain glass alone is about 26";
}

TEST_F(PpPickConfirmDockTest, ABlockedPickHasItsConfirmButtonDisabled) {
  // Two picks exceed a base of 0 and upsell is off, so there is no way to pay for them and the
  // pick cannot be confirmed.
  projectWith(4, 2, {.baseCount = 0});
  openPage();
  // ASSERT rather than EXPECT, because the next line uses the pointer.
  ASSERT_NE(dockButton(QStringLiteral("ppPickDockConfirm")), nullptr);
  EXPECT_FALSE(dockButton(QStringLiteral("ppPickDockConfirm"))->isEnabled());
  EXPECT_EQ(dockButton(QStringLiteral("ppPickDockOffers")), nullptr) << "no packages, no link";
}

TEST_F(PpPickConfirmDockTest, RequiredPackagesShowAsChipsWithoutTheOffersLink) {
  // No choice is stored for this project: required packages count as chosen by themselves. As
  // there is no optional one, the link to further offers has nothing to lead to.
  projectWith(6, 2, {.baseCount = std::nullopt, .upsellEnabled = 1, .allowMulti = 1});
  addPackage(QStringLiteral("精修十张"), 10, 29900, 1, 0);
  addPackage(QStringLiteral("相册一本"), 0, 59900, 1, 1);
  openPage();
  QStringList chips;
  for (auto* name : dock()->findChildren<QLabel*>(QStringLiteral("ppPickUpsellChipName")))
    if (name->isVisible()) chips << name->text();
  // The order is part of the check and follows sort_order, 0 before 1.
  EXPECT_EQ(chips, (QStringList{"精修十张", "相册一本"}));
  EXPECT_EQ(dockButton(QStringLiteral("ppPickDockOffers")), nullptr);
  QStringList prices;
  for (auto* price : dock()->findChildren<QLabel*>(QStringLiteral("ppPickUpsellChipPrice")))
    if (price->isVisible()) prices << price->text();
  EXPECT_EQ(prices, (QStringList{"¥299", "¥599"}));
}

TEST_F(PpPickConfirmDockTest, ManyChipsScrollSidewaysUnderTheWheel) {
  projectWith(6, 2, {.baseCount = std::nullopt, .upsellEnabled = 1, .allowMulti = 1});
  QStringList ids;
  for (int index = 0; index < 8; ++index)
    ids << QString::number(addPackage(QStringLiteral("很长的套餐名字%1").arg(index), 5, 10000, 0, index));
  // Joins the ids to an array like "[1,2,3]", so all eight packages show as chips.
  chooseStored(u'[' + ids.join(u',') + u']');
  openPage();
  auto* chips = visibleChild<QScrollArea>(dock(), QStringLiteral("ppPickDockChips"));
  ASSERT_NE(chips, nullptr);
  // A precondition of the test: without overflow the bar could not move, and the wheel check below
  // would say nothing.
  ASSERT_GT(chips->horizontalScrollBar()->maximum(), 0) << "more chips than room";
  test_support::ptWheelOn(chips->viewport(), chips->viewport()->rect().center(), -3);
  EXPECT_GT(chips->horizontalScrollBar()->value(), 0);
}

TEST_F(PpPickConfirmDockTest, AChipOpensTheChooserScrolledToItsPackage) {
  projectWith(6, 2, {.baseCount = std::nullopt, .upsellEnabled = 1, .allowMulti = 1});
  // Ends up as the id of the package with the highest sort_order, the one furthest down the list.
  // It alone is chosen, so the one visible chip belongs to it.
  std::int64_t last = 0;
  for (int index = 0; index < 9; ++index)
    last = addPackage(QStringLiteral("套餐%1").arg(index), 5 + index, 1000 * (index + 1), 0, index);
  chooseStored(QStringLiteral("[%1]").arg(last));
  openPage();
  auto* chip = visibleChild<PpPickUpsellChip>(dock(), QStringLiteral("ppPickUpsellChip"));
  ASSERT_NE(chip, nullptr);
  ptClickOn(chip);
  ASSERT_TRUE(pumpUntil([&] { return openChooser() != nullptr; }));
  PpPickUpsellPackageDialogList* list = openChooser()->list();
  ASSERT_NE(list, nullptr);
  PpUpsellPackagePickTile* target = list->tileFor(last);
  ASSERT_NE(target, nullptr);
  EXPECT_TRUE(target->selected());
  // Scrolling may take several frames, so the test waits for the exact offset the list computes
  // for this tile.
  ASSERT_TRUE(pumpUntil([&] { return list->verticalScrollBar()->value() == list->targetOffsetFor(*target); }));
  // A target offset of 0 would satisfy the wait without any scrolling; this rules that out.
  EXPECT_GT(list->verticalScrollBar()->value(), 0);
  // The tile's rectangle in the viewport's coordinates, so meeting the viewport's own rectangle
  // means the tile is at least partly in view.
  const QRect inView(target->mapTo(list->viewport(), QPoint(0, 0)), target->size());
  EXPECT_TRUE(list->viewport()->rect().intersects(inView));

  // Escape closes the chooser; a click beside it does not.
  QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
  // Lets a wrongly triggered close take effect before the chooser is looked for.
  QCoreApplication::processEvents();
  EXPECT_NE(openChooser(), nullptr);
  QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
  EXPECT_TRUE(pumpUntil([&] { return openChooser() == nullptr; }));
}

TEST_F(PpPickConfirmDockTest, ConfirmingListsThePackagesAndTheAmountThenTheDockShowsConfirmedAndRevokes) {
  // Both kinds of extra cost are present: two photos over the base at 500 cents each, and two
  // chosen packages that add no photos.
  projectWith(14, 12, {.baseCount = 10, .upsellEnabled = 1, .perPhotoExtraCents = 500, .allowMulti = 1});
  const std::int64_t retouch = addPackage(QStringLiteral("精修加选"), 0, 19900, 0, 0);
  const std::int64_t album = addPackage(QStringLiteral("相册"), 0, 30050, 0, 1);
  chooseStored(QStringLiteral("[%1,%2]").arg(retouch).arg(album));
  openPage();
  ASSERT_NE(dockButton(QStringLiteral("ppPickDockOffers")), nullptr);

  // "再想想" changes nothing.
  ptClickOn(dockButton(QStringLiteral("ppPickDockConfirm")));
  ASSERT_TRUE(pumpUntil([&] { return dialogButton(QStringLiteral("再想想")) != nullptr; }));
  EXPECT_EQ(dialogLabels(QStringLiteral("ppPickConfirmPackageName")), (QStringList{"精修加选", "相册"}));
  // Prices drop trailing zeros: 19900 cents read ¥199 and 30050 read ¥300.5.
  EXPECT_EQ(dialogLabels(QStringLiteral("ppPickConfirmPackagePrice")), (QStringList{"¥199", "¥300.5"}));
  QStringList rows = dialogLabels(QStringLiteral("ppPickConfirmRowLabel"));
  EXPECT_EQ(rows, (QStringList{"已选张数", "需支付"}));
  const QStringList values = dialogLabels(QStringLiteral("ppPickConfirmRowValue"));
  // Guards the two index accesses below.
  ASSERT_EQ(values.size(), 2);
  EXPECT_EQ(values[0], QStringLiteral("12 张"));
  // Compared with the dock's own figure, so summary and dock must agree on the amount.
  // QString::number drops trailing zeros just as the labels do.
  EXPECT_EQ(values[1], QStringLiteral("¥") + QString::number(dock()->view().extraCents / 100.0));
  EXPECT_GT(dock()->view().extraCents, 0);
  ptClickOn(dialogButton(QStringLiteral("再想想")));
  ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  // Any write the closing dialog might have started is finished before the phase is read; phase 1
  // is the open pick, 2 the confirmed one.
  settlePage();
  EXPECT_EQ(phase(projectId), 1);

  // "确定" confirms: the dock turns to "已确认" with "撤销".
  ptClickOn(dockButton(QStringLiteral("ppPickDockConfirm")));
  ASSERT_TRUE(pumpUntil([&] { return dialogButton(QStringLiteral("确定")) != nullptr; }));
  ptClickOn(dialogButton(QStringLiteral("确定")));
  ASSERT_TRUE(pumpUntil([&] { return dockButton(QStringLiteral("ppPickDockRevoke")) != nullptr; }));
  settlePage();
  EXPECT_EQ(phase(projectId), 2);
  EXPECT_EQ(dockButton(QStringLiteral("ppPickDockConfirm")), nullptr);

  // "撤销" reopens the pick without a question.
  ptClickOn(dockButton(QStringLiteral("ppPickDockRevoke")));
  ASSERT_TRUE(pumpUntil([&] { return dockButton(QStringLiteral("ppPickDockConfirm")) != nullptr; }));
  settlePage();
  // Checked once the dock has its confirm button back, so a question asked on the way would still
  // be found open.
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(phase(projectId), 1);
}

TEST_F(PpPickConfirmDockTest, WithoutExtrasTheSummaryHoldsOnlyTheCount) {
  projectWith(5, 3, {});
  openPage();
  ptClickOn(dockButton(QStringLiteral("ppPickDockConfirm")));
  ASSERT_TRUE(pumpUntil([&] { return dialogButton(QStringLiteral("确定")) != nullptr; }));
  // Neither a price per photo nor a package exists, so the "需支付" row is left out rather than shown
  // as zero.
  EXPECT_EQ(dialogLabels(QStringLiteral("ppPickConfirmRowLabel")), QStringList{"已选张数"});
  EXPECT_TRUE(dialogLabels(QStringLiteral("ppPickConfirmPackageName")).isEmpty());
  QTest::keyClick(page->windowHandle(), Qt::Key_Escape);
  ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  settlePage();
  EXPECT_EQ(phase(projectId), 1) << "Escape confirms nothing";
}

TEST_F(PpPickConfirmDockTest, APickThatNeedsAPackageOpensTheChooserInsteadOfTheSummary) {
  // With a base of 0 and no price per photo, only a package can cover the 12 picks. Unlike the
  // blocked pick, upsell is on, so the button works and leads to the offers.
  projectWith(14, 12, {.baseCount = 0, .upsellEnabled = 1});
  const std::int64_t package = addPackage(QStringLiteral("加二十张"), 20, 10000, 0, 0);
  openPage();
  ptClickOn(dockButton(QStringLiteral("ppPickDockConfirm")));
  // The chooser can exist before its list does, so both are awaited.
  ASSERT_TRUE(pumpUntil([&] { return openChooser() != nullptr && openChooser()->list() != nullptr; }));
  EXPECT_EQ(dialogButton(QStringLiteral("确定")), nullptr) << "no summary while a package must be chosen";

  // Chosen and closed by the cross, "选好了" now asks the summary.
  ptClickOn(openChooser()->list()->tileFor(package));
  // The choice has to reach the controller before the chooser closes, since the next confirm
  // depends on it.
  settlePage();
  ptClickOn(openChooser()->findChild<QWidget*>(QStringLiteral("ppPickPackageChooserClose")));
  ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
  ptClickOn(dockButton(QStringLiteral("ppPickDockConfirm")));
  ASSERT_TRUE(pumpUntil([&] { return dialogButton(QStringLiteral("确定")) != nullptr; }));
  EXPECT_EQ(dialogLabels(QStringLiteral("ppPickConfirmPackageName")), QStringList{"加二十张"});
  // The summary has only been asked, not answered, so the pick is still open.
  EXPECT_EQ(phase(projectId), 1);
}

TEST_F(PpPickConfirmDockTest, ChangingPackagesAfterConfirmingKeepsThePhaseAndARequiredTileStaysSelected) {
  projectWith(6, 2, {.baseCount = std::nullopt, .upsellEnabled = 1, .allowMulti = 1});
  const std::int64_t required = addPackage(QStringLiteral("必选套餐"), 5, 9900, 1, 0);
  const std::int64_t extra = addPackage(QStringLiteral("加选套餐"), 5, 5000, 0, 1);
  // Written straight to the database, so the page opens on a pick that is already confirmed.
  setPhase(projectId, 2);
  openPage();
  ASSERT_NE(dockButton(QStringLiteral("ppPickDockRevoke")), nullptr);
  ptClickOn(visibleChild<PpPickUpsellChip>(dock(), QStringLiteral("ppPickUpsellChip")));
  ASSERT_TRUE(pumpUntil([&] { return openChooser() != nullptr && openChooser()->list() != nullptr; }));
  PpPickUpsellPackageDialogList* list = openChooser()->list();

  ptClickOn(list->tileFor(required));
  settlePage();
  // The click is refused with a message in the bar instead of switching the tile off.
  EXPECT_TRUE(list->tileFor(required)->selected()) << "a required package stays";
  EXPECT_TRUE(bars.texts().contains(QStringLiteral("必选套餐不支持取消")));

  ptClickOn(list->tileFor(extra));
  settlePage();
  EXPECT_TRUE(list->tileFor(extra)->selected());
  // The controller's set holds the required package too, although it was never stored as a choice
  // here.
  EXPECT_EQ(pageController().chosenPackageIds(), (std::set<std::int64_t>{required, extra}));
  EXPECT_EQ(phase(projectId), 2);
  // The dock behind follows at once.
  int chips = 0;
  // Hidden chips may remain among the children, so only visible ones count.
  for (auto* chip : dock()->findChildren<PpPickUpsellChip*>())
    if (chip->isVisible()) ++chips;
  EXPECT_EQ(chips, 2);
}

}  // namespace
