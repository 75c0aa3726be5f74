// The package templates over a real database, driven through the window: the manager's category chips
// (filter, an empty filter, rename keeping the place, deleting the filtered category, a blank name refused),
// the template form (a new template, an edited one moving first with its creation time kept, "未分类" and no
// services stored as NULL), and the picker from the package tab (no menus, closing adds nothing, a template
// added twice gives two packages at the end).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <optional>

#include "page/component/common/progress_ring.h"
#include "pick_photo/data/pp_sql.h"
#include "pick_photo/data/pp_upsell_template_repository.h"
#include "pick_photo/page/package/pp_name_entry_dialog.h"
#include "pick_photo/page/package/pp_package_card.h"
#include "pick_photo/page/package/pp_package_form_fields.h"
#include "pick_photo/page/settings/pp_settings_dialog_header.h"
#include "pick_photo/page/templates/pp_template_chip.h"
#include "pick_photo/page/templates/pp_upsell_template_dialog.h"
#include "pick_photo/page/templates/pp_upsell_template_form_dialog.h"
#include "pick_photo_package/pp_package_section_fixture.h"

namespace pp_settings_test {
namespace {

using test_support::clickThroughWindow;
using test_support::settlePosted;
using test_support::settleUntil;
using test_support::typeThroughWindow;

// Seeds two categories and two templates, then lets each test open the manager or the picker over
// them. Widgets are found by the text they show, and results are checked both in the dialog and in
// the database; the kept ids tie the two together.
class PpUpsellTemplateTest : public PpPackageSectionFixture {
 protected:
  void SetUp() override {
    PpPackageSectionFixture::SetUp();
    PpUpsellTemplateRepository repository(database());
    wedding = await(repository.insertCategory(QStringLiteral("婚礼")));
    portrait = await(repository.insertCategory(QStringLiteral("写真")));
    // The stamps fix the order: 2000 comes before 1000 in a newest-first list. Just the older
    // template has a category, so the wedding filter shows one card, the portrait filter none and
    // the unfiltered list two.
    older = addTemplate(QStringLiteral("婚礼十张"), wedding, 1000);
    newer = addTemplate(QStringLiteral("加印五张"), std::nullopt, 2000);
  }

  // Writes the row directly, with one chosen stamp for both times, so that a test controls the
  // order of the list and can later tell whether an edit changed either time. A category or
  // services given as nullopt end up as NULL.
  std::int64_t addTemplate(const QString& name, std::optional<std::int64_t> category, std::int64_t stamp,
                           std::optional<QString> servicesJson = QStringLiteral("[\"精修\"]")) {
    return write([=](SqliteConnection& db) {
      using pp_sql::integer;
      return pp_sql::insertRow(db, "pp_upsell_template",
                               {{"category_id", pp_sql::integerOrNull(category)},
                                {"name", name},
                                {"photo_count", integer(10)},
                                {"services_json", pp_sql::textOrNull(servicesJson)},
                                {"price_cents", integer(19900)},
                                {"strike_price_cents", integer(29900)},
                                {"created_at", integer(stamp)},
                                {"updated_at", integer(stamp)}});
    });
  }
  // Reads through a new repository rather than from the dialog, so the answer reflects what was
  // saved, not what is on screen. An id that is no longer listed gives nullopt.
  std::optional<PpUpsellTemplate> storedTemplate(std::int64_t id) {
    PpUpsellTemplateRepository repository(database());
    for (const PpUpsellTemplate& tpl : await(repository.listTemplates()))
      if (tpl.id == id) return tpl;
    return std::nullopt;
  }
  PpUpsellTemplateDialog* shownTemplates() const {
    DialogRoute* route = topRoute();
    // Null when there is no route, when the top one has finished, or when it holds some other
    // dialog. The same call therefore serves to wait for the dialog to open and to wait for it to
    // close.
    return route && !route->isFinished() ? route->findChild<PpUpsellTemplateDialog*>() : nullptr;
  }
  PpUpsellTemplateDialog* openLoadedManager() {
    openPpUpsellTemplateManager(window.get(), database(), bars);
    PpUpsellTemplateDialog* dialog = nullptr;
    // The condition assigns `dialog` as it polls and holds only once the dialog exists and its
    // first load is over. A timeout is recorded without stopping the test, so callers check the
    // pointer before using it.
    EXPECT_TRUE(settleUntil([&] { return (dialog = shownTemplates()) && !dialog->isLoading(); }));
    return dialog;
  }
  static QStringList chipTexts(const PpUpsellTemplateDialog* dialog) {
    QStringList texts;
    // In the manager the entry for adding a category is a chip as well, so two categories give
    // four texts: the one for all, the two names and the adding one.
    for (PpTemplateChip* chip : dialog->chips()) texts << chip->label();
    return texts;
  }
  static QStringList cardNames(const PpUpsellTemplateDialog* dialog) {
    QStringList names;
    for (PpPackageCard* card : dialog->cards()) names << card->nameLabel()->text();
    return names;
  }
  static PpPackageCard* card(const PpUpsellTemplateDialog* dialog, const QString& name) {
    for (PpPackageCard* card : dialog->cards())
      if (card->nameLabel()->text() == name) return card;
    return nullptr;
  }
  static PpTemplateChip* chip(const PpUpsellTemplateDialog* dialog, const QString& label) {
    for (PpTemplateChip* chip : dialog->chips())
      if (chip->label() == label) return chip;
    return nullptr;
  }
  // Clicks the chip and waits for the list it asks for.
  void tapChip(PpUpsellTemplateDialog* dialog, const QString& label) {
    clickThroughWindow(chip(dialog, label));
    // A fatal assertion in a helper ends just the helper. The failure is recorded, but the calling
    // test carries on with its next line.
    ASSERT_TRUE(settleUntil([dialog] { return !dialog->isLoading(); }));
  }
  void chipMenuItem(PpUpsellTemplateDialog* dialog, const QString& label, const QString& item) {
    // A QPointer turns null if the chip is deleted, for example by a rebuild of the row, so the
    // polling lambda can test it instead of following a dead pointer.
    QPointer<PpTemplateChip> target = chip(dialog, label);
    clickThroughWindow(target, Qt::RightButton);
    ASSERT_TRUE(settleUntil([target] { return target && target->openMenu() && target->openMenu()->isVisible(); }));
    ASSERT_TRUE(chooseMenuItem(target->openMenu(), item));
  }
  void cardMenuItem(PpUpsellTemplateDialog* dialog, const QString& name, const QString& item) {
    const QStringList names = cardNames(dialog);
    ASSERT_TRUE(names.contains(name));
    // The names were collected by walking cards() in order, so the position of a name in that list
    // is also the index of its card.
    QPointer<PpPackageCard> card = dialog->cards()[static_cast<std::size_t>(names.indexOf(name))];
    QTest::mouseMove(window->windowHandle(), card->mapTo(window.get(), QPoint(card->width() / 2, card->height() / 2)));
    // The card's menu button shows only under the pointer, hence the move to the middle of the
    // card and this wait before the click.
    ASSERT_TRUE(settleUntil([card] { return card && card->menuButton()->isVisible(); }));
    clickThroughWindow(card->menuButton());
    ASSERT_TRUE(settleUntil([card] { return card && card->openMenu() && card->openMenu()->isVisible(); }));
    ASSERT_TRUE(chooseMenuItem(card->openMenu(), item));
  }
  // The name dialog over the window, answered with `typed` through "确定".
  void answerName(const QString& typed) {
    PpNameEntryDialog* asking = nullptr;
    // The name dialog may take a few events to appear. While the top route holds something else,
    // findChild gives null and the wait goes on.
    ASSERT_TRUE(settleUntil([&] { return topRoute() && (asking = topRoute()->findChild<PpNameEntryDialog*>()); }));
    retype(asking->nameBox(), typed);
    // Returns without waiting for the dialog to close, because a refused name leaves it open and
    // the tests check just that.
    clickThroughWindow(asking->confirmButton());
  }
  PpUpsellTemplateFormDialog* waitForTemplateForm() {
    PpUpsellTemplateFormDialog* form = nullptr;
    EXPECT_TRUE(settleUntil([&] {
      // A route that has finished can still be on top for a moment; skipping it keeps a form that
      // is closing from being taken for the one just opened.
      return topRoute() && !topRoute()->isFinished() && (form = topRoute()->findChild<PpUpsellTemplateFormDialog*>());
    }));
    return form;
  }
  // Opens the drop-down and clicks the entry in its list.
  void chooseCategory(QComboBox* box, const QString& text) {
    clickThroughWindow(box);
    QAbstractItemView* list = box->view();
    // The list is a popup, so it must be visible before its rows have a position that can be
    // clicked.
    ASSERT_TRUE(settleUntil([list] { return list->isVisible(); }));
    // The drop-down ignores a release within a double click's time of opening, as it would the opening one.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    // findText gives -1 for a text that is not in the box, which the next check turns into a
    // failure naming that text.
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    // visualRect is in the viewport's coordinates, while the click goes to the popup window's
    // handle, so the row's centre is mapped from one to the other.
    const QPoint at = list->viewport()->mapTo(list->window(), list->visualRect(list->model()->index(row, 0)).center());
    QTest::mouseClick(list->window()->windowHandle(), Qt::LeftButton, {}, at);
    // The box changes its text only if the click was taken as a choice, so this also shows that
    // the wait above was long enough.
    ASSERT_TRUE(settleUntil([box, text] { return box->currentText() == text; }));
  }

  std::int64_t wedding = 0;
  std::int64_t portrait = 0;
  std::int64_t older = 0;
  std::int64_t newer = 0;
};

// The services of a template follow the label "附赠服务:" on its row; a template without services shows neither.
TEST_F(PpUpsellTemplateTest, ATemplateCardLabelsItsServicesBeforeTheirPills) {
  // Together with the seeded template, which has one service, these give cards with two pills, one
  // pill and none.
  addTemplate(QStringLiteral("两项服务"), std::nullopt, 3000, QStringLiteral("[\"精修\",\"相册\"]"));
  addTemplate(QStringLiteral("无服务"), std::nullopt, 4000, std::nullopt);
  PpUpsellTemplateDialog* dialog = openLoadedManager();
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char* name;
    QStringList pills;
  };
  for (const Case& c : {Case{"两项服务", {QStringLiteral("精修"), QStringLiteral("相册")}},
                        Case{"加印五张", {QStringLiteral("精修")}}, Case{"无服务", {}}}) {
    SCOPED_TRACE(c.name);
    PpPackageCard* shown = card(dialog, QString::fromUtf8(c.name));
    ASSERT_NE(shown, nullptr);
    QStringList pills;
    for (QLabel* pill : shown->servicePills()) pills << pill->text();
    EXPECT_EQ(pills, c.pills);
    const QList<QLabel*> labels = test_support::labelsStartingWith(shown, QStringLiteral("附赠服务"));
    if (c.pills.isEmpty()) {
      EXPECT_TRUE(labels.isEmpty());
      continue;
    }
    ASSERT_EQ(labels.size(), 1);
    QLabel* label = labels.front();
    EXPECT_EQ(label->text(), QStringLiteral("附赠服务:"));
    EXPECT_TRUE(label->isVisible());
    // The label and the pills may sit in different child widgets, so both boxes are mapped to the
    // card before they are compared.
    const QRect labelBox(label->mapTo(shown, QPoint(0, 0)), label->size());
    const QRect pillBox(shown->servicePills().front()->mapTo(shown, QPoint(0, 0)), shown->servicePills().front()->size());
    EXPECT_LE(labelBox.right(), pillBox.left()) << "the label comes first";
    // Two vertical spans overlap when each starts before the other ends. With a label from 40 to
    // 56 and a pill from 36 to 60, 40 < 60 and 56 > 36, so they share a row even though their
    // heights differ.
    EXPECT_LT(labelBox.top(), pillBox.bottom()) << "on the pills' row";
    EXPECT_GT(labelBox.bottom(), pillBox.top()) << "on the pills' row";
    EXPECT_TRUE(shown->rect().contains(labelBox)) << "inside the card";
  }
}

TEST_F(PpUpsellTemplateTest, CategoryChipsFilterTheListAndKeepTheirPlaceThroughRenameAndDelete) {
  PpUpsellTemplateDialog* dialog = openLoadedManager();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(chipTexts(dialog),
            (QStringList{QStringLiteral("全部"), QStringLiteral("婚礼"), QStringLiteral("写真"), QStringLiteral("+ 添加分类")}));
  EXPECT_TRUE(chip(dialog, QStringLiteral("全部"))->isSelected());
  EXPECT_EQ(cardNames(dialog), (QStringList{QStringLiteral("加印五张"), QStringLiteral("婚礼十张")})) << "newest first";

  struct Filter {
    const char* chip;
    QStringList cards;
  };
  // Each step picks a filter other than the current one, starting with the category that has no
  // templates. The last step returns from a filtered list to the full one, so the cards left out
  // before have to come back.
  for (const Filter& f : {Filter{"写真", {}}, Filter{"婚礼", {QStringLiteral("婚礼十张")}},
                          Filter{"全部", {QStringLiteral("加印五张"), QStringLiteral("婚礼十张")}}}) {
    SCOPED_TRACE(f.chip);
    tapChip(dialog, QString::fromUtf8(f.chip));
    EXPECT_EQ(cardNames(dialog), f.cards);
    // The note exists exactly when the list is empty; it is absent, not merely hidden, when there
    // are cards.
    EXPECT_EQ(dialog->emptyNote() != nullptr, f.cards.isEmpty());
    if (dialog->emptyNote()) {
      EXPECT_EQ(dialog->emptyNote()->text(), QStringLiteral("暂无模板"));
    }
    EXPECT_EQ(dialog->chips().size(), 4u) << "the chips stay";
    EXPECT_TRUE(chip(dialog, QString::fromUtf8(f.chip))->isSelected());
  }

  // The category to be renamed and deleted is made the current filter first, so that the test sees
  // what happens to the filter in both cases.
  tapChip(dialog, QStringLiteral("婚礼"));
  chipMenuItem(dialog, QStringLiteral("婚礼"), QStringLiteral("重命名"));
  // Two spaces count as no name. The dialog stays open, so the next answer retypes into the same
  // box without opening the menu again.
  answerName(QStringLiteral("  "));
  EXPECT_NE(topRoute()->findChild<PpNameEntryDialog*>(), nullptr) << "a blank name leaves the dialog open";
  answerName(QStringLiteral("婚纱"));
  // Both conditions are needed: just after the click the dialog may not have begun to reload, and
  // "not loading" alone would then be true with the old names still shown.
  ASSERT_TRUE(settleUntil([dialog] { return chipTexts(dialog).contains(QStringLiteral("婚纱")) && !dialog->isLoading(); }));
  EXPECT_EQ(chipTexts(dialog),
            (QStringList{QStringLiteral("全部"), QStringLiteral("婚纱"), QStringLiteral("写真"), QStringLiteral("+ 添加分类")}))
      << "renamed in its place";
  // The filter holds the category's id, which a rename leaves alone, so the same category stays
  // chosen under its new name.
  EXPECT_EQ(dialog->filter(), wedding);

  chipMenuItem(dialog, QStringLiteral("婚纱"), QStringLiteral("删除分类"));
  ASSERT_TRUE(settleUntil([this] { return topShows(QStringLiteral("确定删除分类「婚纱」？其下模板将变为未分类。")); }));
  clickThroughWindow(topButton(QStringLiteral("确定")));
  // Four chips become three: the one for all, the remaining category and the adding one.
  ASSERT_TRUE(settleUntil([dialog] { return chipTexts(dialog).size() == 3 && !dialog->isLoading(); }));
  EXPECT_EQ(dialog->filter(), std::nullopt) << "the filter went with its category";
  EXPECT_TRUE(chip(dialog, QStringLiteral("全部"))->isSelected());
  EXPECT_EQ(cardNames(dialog), (QStringList{QStringLiteral("加印五张"), QStringLiteral("婚礼十张")}));
  // Deleting the category keeps its template and clears the template's category, which is why both
  // cards are listed again above.
  EXPECT_EQ(storedTemplate(older)->categoryId, std::nullopt);

  clickThroughWindow(chip(dialog, QStringLiteral("+ 添加分类")));
  // An entirely empty name is refused in the same way as one made of spaces.
  answerName(QString());
  EXPECT_NE(topRoute()->findChild<PpNameEntryDialog*>(), nullptr);
  answerName(QStringLiteral("人像"));
  // The count returns to four, and the new category takes the place after the existing one, ahead
  // of the adding chip.
  ASSERT_TRUE(settleUntil([dialog] { return chipTexts(dialog).size() == 4; }));
  EXPECT_EQ(chipTexts(dialog),
            (QStringList{QStringLiteral("全部"), QStringLiteral("写真"), QStringLiteral("人像"), QStringLiteral("+ 添加分类")}));
}

TEST_F(PpUpsellTemplateTest, TheFormStoresANewTemplateAndAnEditedOneMovesFirst) {
  PpUpsellTemplateDialog* dialog = openLoadedManager();
  ASSERT_NE(dialog, nullptr);
  clickThroughWindow(dialog->newTemplateButton());
  PpUpsellTemplateFormDialog* form = waitForTemplateForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->header()->titleLabel()->text(), QStringLiteral("新建模板"));
  EXPECT_EQ(form->categoryBox()->currentText(), QStringLiteral("未分类"));
  // Saved with nothing filled in: the warning names the missing package name and the form stays
  // open, so the steps below go on in the same one.
  clickThroughWindow(form->saveButton());
  EXPECT_TRUE(settleUntil([this] { return warned(QStringLiteral("请填写套餐名称")); }));
  retype(form->fields()->nameBox(), QStringLiteral("全家福"));
  retype(form->fields()->photoCountBox(), QStringLiteral("12"));
  // 99.9 is stored as 9990 cents. The strike price and the services are left untouched, so both
  // columns should be NULL.
  retype(form->fields()->priceBox(), QStringLiteral("99.9"));
  chooseCategory(form->categoryBox(), QStringLiteral("写真"));
  clickThroughWindow(form->saveButton());
  ASSERT_TRUE(settleUntil([dialog] { return !dialog->isLoading() && dialog->cards().size() == 3; }));
  EXPECT_EQ(cardNames(dialog).front(), QStringLiteral("全家福"));
  EXPECT_EQ(bars->bars.back().content, QStringLiteral("已保存"));
  // Asked in SQL because IS NULL matches neither an empty string nor an empty JSON list, so a
  // count of 1 shows that the columns really hold NULL.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_upsell_template WHERE name = '全家福' AND services_json IS NULL"
                                    " AND strike_price_cents IS NULL AND price_cents = 9990 AND photo_count = 12"
                                    " AND category_id = %1").arg(portrait)),
            1);

  // This template has the oldest stamp, 1000, so it stands last, and reaching the front can only
  // come from the edit.
  cardMenuItem(dialog, QStringLiteral("婚礼十张"), QStringLiteral("编辑"));
  form = waitForTemplateForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->header()->titleLabel()->text(), QStringLiteral("编辑模板"));
  EXPECT_EQ(form->categoryBox()->currentText(), QStringLiteral("婚礼"));
  // The stored 19900 cents come back into the form as 199, the reverse of the conversion made on
  // saving.
  EXPECT_EQ(form->fields()->priceBox()->field()->text(), QStringLiteral("199"));
  ASSERT_EQ(form->fields()->serviceChips().size(), 1u);
  // It is the template's only service, so removing it leaves an empty list, which has to be stored
  // as NULL.
  clickThroughWindow(form->fields()->serviceChips()[0]->removeButton());
  chooseCategory(form->categoryBox(), QStringLiteral("未分类"));
  clickThroughWindow(form->saveButton());
  // The list is checked for being non-empty before front() is called. Until the reload another
  // template is first, so the name tells the new list from the old one.
  ASSERT_TRUE(settleUntil([dialog] { return !dialog->isLoading() && !dialog->cards().empty() &&
                                            dialog->cards().front()->nameLabel()->text() == QStringLiteral("婚礼十张"); }))
      << "the edited template comes first";
  const std::optional<PpUpsellTemplate> edited = storedTemplate(older);
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->categoryId, std::nullopt);
  EXPECT_EQ(edited->createdAt, 1000);
  // Later than the newest seeded stamp, 2000, while the creation time is still the 1000 it was
  // seeded with.
  EXPECT_GT(edited->updatedAt, 2000);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pp_upsell_template WHERE id = %1 AND services_json IS NULL"
                                    " AND category_id IS NULL").arg(older)),
            1);
  tapChip(dialog, QStringLiteral("婚礼"));
  EXPECT_TRUE(cardNames(dialog).isEmpty()) << "uncategorised shows under 全部 only";
}

TEST_F(PpUpsellTemplateTest, ThePickerHasNoMenusAndAddsTheChosenTemplateOnEachChoice) {
  show();
  // Goes through the section's add menu each time, since the picker closes after a choice as well
  // as through its close button. Like the manager's helper, it returns once the first load is
  // over.
  const auto openPicker = [this]() -> PpUpsellTemplateDialog* {
    test_support::clickThroughWindow(section->addPackageButton());
    EXPECT_TRUE(settleUntil([this] { return section->addMenu() && section->addMenu()->isVisible(); }));
    EXPECT_TRUE(chooseMenuItem(section->addMenu(), QStringLiteral("从模板中选择")));
    PpUpsellTemplateDialog* picker = nullptr;
    EXPECT_TRUE(settleUntil([&] { return (picker = shownTemplates()) && !picker->isLoading(); }));
    return picker;
  };
  PpUpsellTemplateDialog* picker = openPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isPicker());
  EXPECT_EQ(picker->header()->titleLabel()->text(), QStringLiteral("从模板中选择"));
  EXPECT_FALSE(picker->header()->questionMark()->isVisible());
  EXPECT_EQ(picker->newTemplateButton(), nullptr);
  EXPECT_EQ(chipTexts(picker), (QStringList{QStringLiteral("全部"), QStringLiteral("婚礼"), QStringLiteral("写真")}));
  for (PpTemplateChip* c : picker->chips()) EXPECT_FALSE(c->hasMenu()) << c->label().toStdString();
  // The right click that opens a chip's menu in the manager must do nothing here, so the chip
  // still has no menu afterwards.
  clickThroughWindow(chip(picker, QStringLiteral("婚礼")), Qt::RightButton);
  EXPECT_EQ(chip(picker, QStringLiteral("婚礼"))->openMenu(), nullptr);
  PpPackageCard* card = picker->cards().front();
  QTest::mouseMove(window->windowHandle(), card->mapTo(window.get(), QPoint(card->width() / 2, card->height() / 2)));
  // The hover is confirmed first; otherwise a hidden button would prove nothing, as it is hidden
  // on a card without the pointer too.
  ASSERT_TRUE(settleUntil([card] { return card->isHovered(); }));
  EXPECT_FALSE(card->menuButton()->isVisible()) << "no card menu";
  EXPECT_EQ(card->cursor().shape(), Qt::PointingHandCursor);

  clickThroughWindow(picker->header()->closeButton());
  ASSERT_TRUE(settleUntil([this] { return shownTemplates() == nullptr; }));
  // Lets work already posted run before the checks, so that a package added late, after the picker
  // closed, would still be noticed.
  settlePosted();
  EXPECT_TRUE(stored().empty()) << "closed without a choice";
  EXPECT_TRUE(bars->bars.empty());

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    picker = openPicker();
    ASSERT_NE(picker, nullptr);
    const QStringList names = cardNames(picker);
    clickThroughWindow(picker->cards()[static_cast<std::size_t>(names.indexOf(QStringLiteral("婚礼十张")))]);
    // `round` is also the number of packages expected so far: 1 after the first choice, 2 after
    // the second, with the section showing the same as the database.
    ASSERT_TRUE(settleUntil([this, round] { return stored().size() == static_cast<std::size_t>(round) && shownAsStored(); }));
    ASSERT_TRUE(settleUntil([this] { return !bars->bars.empty() && bars->bars.back().content == QStringLiteral("已从模板添加套餐"); }));
  }
  const std::vector<PpGlobalDefaultUpsellPackage> packages = stored();
  ASSERT_EQ(packages.size(), 2u);
  // Choosing the same template twice makes two separate rows, each with its own id, and the second
  // sorts after the first.
  EXPECT_NE(packages[0].id, packages[1].id);
  EXPECT_LT(packages[0].sortOrder, packages[1].sortOrder) << "each at the end";
  for (const PpGlobalDefaultUpsellPackage& p : packages) {
    EXPECT_EQ(p.name, QStringLiteral("婚礼十张"));
    EXPECT_EQ(p.photoCount, 10);
    EXPECT_EQ(p.services, QStringList{QStringLiteral("精修")});
    EXPECT_EQ(p.priceCents, 19900);
    EXPECT_EQ(p.strikePriceCents, 29900);
    // The seeded template row sets neither flag, and a package made from it starts with both at 0.
    EXPECT_EQ(p.isRequired, 0);
    EXPECT_EQ(p.isRecommended, 0);
  }
}

}  // namespace
}  // namespace pp_settings_test
