// The in-place name editor of a scene group: the fallback name, one submission per edit whatever ends
// it, and the rename announcements it follows or, while the user types, ignores.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/page/component/editable_scene_cluster_name_widget.h"
#include "face_cluster/page/component/fc_scene_editor_rules.h"
#include "widgets/widget_fixture.h"

namespace {

// Feeds clicks, keys and rename events to an EditableSceneClusterNameWidget and records what it
// submits. The callback given by make() only appends to submissions, so no name is stored or
// announced back; a test that needs the answer sends it through announce(). edit() opens the field
// and replaces its text, leaving the test to choose what ends the edit. The callback and the bus
// belong to the fixture, so each widget lives in a local of its test and is gone before them.
class SceneNameEditorTest : public WidgetFixture {
 protected:
  std::unique_ptr<EditableSceneClusterNameWidget> make(std::int64_t id, const QString& name) {
    auto editor = std::make_unique<EditableSceneClusterNameWidget>(
        id, name,
        [this](std::int64_t sceneId, std::optional<QString> newName) -> QCoro::Task<> {
          submissions.push_back({sceneId, newName});
          co_return;
        },
        events, window.get());
    editor->resize(120, 20);
    editor->show();
    return editor;
  }
  void edit(EditableSceneClusterNameWidget& editor, const QString& text) {
    QTest::mouseClick(editor.label(), Qt::LeftButton);
    ASSERT_TRUE(editor.isEditing());
    // insert() replaces the selected text, so the old name must be selected first or the new text
    // would be added to it. Inserting an empty string just clears the field.
    editor.field()->selectAll();
    editor.field()->insert(text);  // typed: the test keyboard knows no Chinese keys
  }
  void announce(const QVariant& value) { events.emit(QString::fromLatin1(fc_events::kSceneClusterRenamed), value); }

  EventBus events;
  std::vector<std::pair<std::int64_t, std::optional<QString>>> submissions;
};

TEST_F(SceneNameEditorTest, AnEmptyNameShowsTheFallbackAndSubmittingEmptyKeepsIt) {
  auto editor = make(12, QString());
  EXPECT_EQ(editor->label()->text(), QStringLiteral("场景 #12"));
  edit(*editor, QString());
  QTest::keyClick(editor->field(), Qt::Key_Backspace);
  QTest::keyClick(editor->field(), Qt::Key_Return);
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_FALSE(submissions[0].second.has_value()) << "an empty text is submitted as absent";
  // An announced empty name is shown as the fallback built from the id, not as a blank label.
  announce(fcSceneRenamedValue(12, QString()));
  EXPECT_EQ(editor->label()->text(), QStringLiteral("场景 #12"));
}

TEST_F(SceneNameEditorTest, EnterSubmitsOnceAlthoughTheFieldThenLosesTheFocus) {
  auto editor = make(3, QStringLiteral("海边"));
  edit(*editor, QStringLiteral("  山顶  "));
  QTest::keyClick(editor->field(), Qt::Key_Return);
  // Losing the focus and clicking outside are both further occasions to submit. Neither may add a
  // second entry after Enter has ended the edit.
  editor->field()->clearFocus();
  QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(600, 600));
  ASSERT_EQ(submissions.size(), 1u);
  // The spaces around the typed name are removed before it is submitted.
  EXPECT_EQ(submissions[0], (std::pair<std::int64_t, std::optional<QString>>{3, QStringLiteral("山顶")}));
  EXPECT_FALSE(editor->isEditing());
}

TEST_F(SceneNameEditorTest, AClickOutsideSubmitsTheEdit) {
  auto editor = make(3, QStringLiteral("海边"));
  edit(*editor, QStringLiteral("湖畔"));
  // Only a press is sent, without a release, so the edit must be submitted on the press itself.
  QTest::mousePress(window.get(), Qt::LeftButton, {}, QPoint(600, 600));
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_EQ(submissions[0].second, QStringLiteral("湖畔"));
}

TEST_F(SceneNameEditorTest, RenameAnnouncementsChangeOnlyTheirOwnGroupAndNeverWhileTyping) {
  auto editor = make(7, QStringLiteral("海边"));
  // None of these three may match: a map with id 8, a bare number that equals the widget's id but
  // is no map, and a plain string.
  announce(fcSceneRenamedValue(8, QStringLiteral("别的")));
  announce(QVariant::fromValue(qint64(7)));
  announce(QVariant(QStringLiteral("山顶")));
  EXPECT_EQ(editor->label()->text(), QStringLiteral("海边")) << "other groups and values that are not maps change nothing";
  announce(fcSceneRenamedValue(7, QStringLiteral("山顶")));
  EXPECT_EQ(editor->label()->text(), QStringLiteral("山顶"));

  edit(*editor, QStringLiteral("湖"));
  // While the field is open, neither a matching announcement nor a direct setName() may overwrite
  // the typed text.
  announce(fcSceneRenamedValue(7, QStringLiteral("森林")));
  EXPECT_EQ(editor->field()->text(), QStringLiteral("湖")) << "what the user types stays";
  editor->setName(QStringLiteral("森林"));
  EXPECT_EQ(editor->field()->text(), QStringLiteral("湖"));
}

TEST_F(SceneNameEditorTest, NewFieldsFromTheListReplaceTheShownName) {
  auto editor = make(5, QStringLiteral("甲"));
  editor->setName(QStringLiteral("乙"));
  EXPECT_EQ(editor->label()->text(), QStringLiteral("乙"));
  editor->setName(QString());
  EXPECT_EQ(editor->label()->text(), QStringLiteral("场景 #5"));
}

}  // namespace
