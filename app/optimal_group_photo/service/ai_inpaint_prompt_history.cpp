/*
 * Holds two lists of trimmed prompts and moves them as one JSON object between memory and the app
 * storage. recordUsed() and toggleFavorite() change only the lists in memory, so a change lasts
 * only once save() has run. The lists are independent: a prompt may stand in both, and
 * recentDisplay() hides the overlap without removing it from the recent list.
 */
#include "optimal_group_photo/service/ai_inpaint_prompt_history.h"

#include <QJsonArray>
#include <QJsonValue>

#include "data/app_storage.h"
#include "utils/app_key_value_store.h"

namespace {

QStringList aiPromptList(const QJsonValue& value) {
  QStringList texts;
  if (!value.isArray()) return texts;
  for (const QJsonValue& element : value.toArray()) {
    // toString() gives an empty string for an element that is not a string, so numbers or maps in
    // the list are dropped, not converted.
    const QString text = element.toString().trimmed();
    if (!text.isEmpty()) texts << text;
  }
  return texts;
}

}  // namespace

AiInpaintPromptHistory AiInpaintPromptHistory::load() {
  const std::optional<QJsonValue> stored = appStorage().read(QString::fromLatin1(kAiInpaintPromptHistoryKey));
  if (!stored || !stored->isObject()) return {};
  return fromJson(stored->toObject());
}

void AiInpaintPromptHistory::save() const {
  appStorage().write(QString::fromLatin1(kAiInpaintPromptHistoryKey), toJson());
}

AiInpaintPromptHistory AiInpaintPromptHistory::fromJson(const QJsonObject& json) {
  AiInpaintPromptHistory history;
  history._favorites = aiPromptList(json.value(QStringLiteral("favorites")));
  // Not cut to kMaxRecent here; a longer stored list shrinks at the next recordUsed().
  history._recent = aiPromptList(json.value(QStringLiteral("recent")));
  return history;
}

QJsonObject AiInpaintPromptHistory::toJson() const {
  return {{QStringLiteral("favorites"), QJsonArray::fromStringList(_favorites)},
          {QStringLiteral("recent"), QJsonArray::fromStringList(_recent)}};
}

void AiInpaintPromptHistory::recordUsed(const QString& prompt) {
  const QString text = prompt.trimmed();
  if (text.isEmpty()) return;
  // Removing the text first moves a repeated prompt to the front: using b on [a, b, c] gives [b,
  // a, c].
  _recent.removeOne(text);
  _recent.prepend(text);
  while (_recent.size() > kMaxRecent) _recent.removeLast();
}

void AiInpaintPromptHistory::toggleFavorite(const QString& prompt) {
  const QString text = prompt.trimmed();
  if (text.isEmpty()) return;
  if (!_favorites.removeOne(text)) _favorites.prepend(text);
}

QStringList AiInpaintPromptHistory::recentDisplay() const {
  QStringList shown;
  for (const QString& text : _recent) {
    if (!_favorites.contains(text)) shown << text;
  }
  return shown;
}
