/*
 * Holds the logic of selecting, naming and merging scenes, apart from any widget. A selection is a
 * list of ids in the order they were picked plus an anchor, which is a row position; ids survive a
 * change of the rows, while the anchor has to be clamped to them. fcClickScene() changes the
 * selection, and fcActiveSceneId() and fcMergeTarget() read it together with the current rows.
 */
#include "face_cluster/page/component/fc_scene_editor_rules.h"

#include <QVariantMap>

#include <algorithm>

bool FcSceneSelection::contains(std::int64_t id) const { return std::find(order.begin(), order.end(), id) != order.end(); }

// The position must lie within the rows; at() throws otherwise.
void FcSceneSelection::selectOnly(const std::vector<FcSceneClusterRow>& rows, int position) {
  order = {rows.at(static_cast<std::size_t>(position)).scene.id};
  anchor = position;
}

void FcSceneSelection::clear() {
  order.clear();
  anchor.reset();
}

void fcClickScene(FcSceneSelection& selection, const std::vector<FcSceneClusterRow>& rows, int position, bool modifier,
                  bool range) {
  if (position < 0 || position >= static_cast<int>(rows.size())) return;
  const std::int64_t id = rows[static_cast<std::size_t>(position)].scene.id;
  if (range && selection.anchor) {
    // The rows may have become fewer since the anchor was set: with 3 rows left, an anchor of 6
    // counts as 2.
    const int anchor = std::min(*selection.anchor, static_cast<int>(rows.size()) - 1);
    selection.order.clear();
    // Works in both directions and leaves the anchor where it was, so a further range click starts
    // from the same row. With the anchor at 4, a click on 1 selects rows 1 to 4, added from top to
    // bottom.
    for (int i = std::min(anchor, position); i <= std::max(anchor, position); ++i) {
      selection.order.push_back(rows[static_cast<std::size_t>(i)].scene.id);
    }
  } else if (modifier) {
    if (selection.contains(id)) {
      std::erase(selection.order, id);
    } else {
      selection.order.push_back(id);
    }
    // The anchor moves even when the click removed the row from the selection.
    selection.anchor = position;
  } else {
    selection.selectOnly(rows, position);
  }
  // Removing the last selected scene falls back to the first row, so a valid click never leaves
  // the selection empty.
  if (selection.order.empty() && !rows.empty()) selection.selectOnly(rows, 0);
}

std::optional<std::int64_t> fcActiveSceneId(const FcSceneSelection& selection, const std::vector<FcSceneClusterRow>& rows) {
  // The scene added last is the active one; the first row stands in when nothing is selected.
  if (!selection.order.empty()) return selection.order.back();
  if (!rows.empty()) return rows.front().scene.id;
  return std::nullopt;
}

std::optional<int> fcScenePosition(const std::vector<FcSceneClusterRow>& rows, std::int64_t id) {
  const auto found = std::find_if(rows.begin(), rows.end(), [id](const FcSceneClusterRow& row) { return row.scene.id == id; });
  if (found == rows.end()) return std::nullopt;
  return static_cast<int>(found - rows.begin());
}

std::optional<std::int64_t> fcMergeTarget(const FcSceneSelection& selection, const std::vector<FcSceneClusterRow>& rows) {
  std::vector<FcSceneClusterRow> chosen;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(chosen),
               [&](const FcSceneClusterRow& row) { return selection.contains(row.scene.id); });
  if (chosen.empty()) return std::nullopt;
  // The scene with the most images wins. The sort is stable, so among equal counts, say 5, 8 and
  // 8, the upper of the two rows with 8 is taken.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const FcSceneClusterRow& a, const FcSceneClusterRow& b) { return a.imageCount > b.imageCount; });
  return chosen.front().scene.id;
}

QString fcSceneDisplayName(std::int64_t id, const QString& name) {
  return name.isEmpty() ? QStringLiteral("场景 #") + QString::number(id) : name;
}

QString fcSceneNameIn(const std::vector<FcSceneClusterRow>& rows, std::int64_t id) {
  const std::optional<int> position = fcScenePosition(rows, id);
  // The numbered name is used only for an id that is not in the rows; a scene found there gives
  // its stored name, even an empty one.
  if (!position) return QStringLiteral("场景 #") + QString::number(id);
  return rows[static_cast<std::size_t>(*position)].scene.name;
}

// One candidate needs 114 and gets the minimum of 200, five get 314, and ten would need 564 but
// are held at 380.
int fcCopySceneListHeight(int candidates) { return std::min(380, std::max(200, 50 * candidates + 64)); }

QVariant fcSceneRenamedValue(std::int64_t id, const QString& name) {
  return QVariantMap{{QStringLiteral("sceneClusterId"), QVariant::fromValue(id)}, {QStringLiteral("newName"), name}};
}

std::vector<std::int64_t> fcDecodeSceneImageIds(const QByteArray& data) {
  std::vector<std::int64_t> ids;
  for (const QByteArray& part : data.split(',')) {
    bool isNumber = false;
    const qint64 id = part.toLongLong(&isNumber);
    // One unreadable part discards the whole list, so "3,x,5" gives no ids rather than 3 and 5.
    // Empty data ends here too.
    if (!isNumber) return {};
    ids.push_back(id);
  }
  return ids;
}

// The counterpart of fcDecodeSceneImageIds(): 3, 7 and 12 become "3,7,12", and the order is kept
// both ways.
QByteArray fcEncodeSceneImageIds(const std::vector<std::int64_t>& ids) {
  QByteArrayList parts;
  for (const std::int64_t id : ids) parts.push_back(QByteArray::number(static_cast<qint64>(id)));
  return parts.join(',');
}
