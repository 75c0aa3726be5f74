// The typed instructions of AI repaints: favourites and the ten most recent, newest first, kept trimmed in the
// app's settings store.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "app_export.h"

inline constexpr char kAiInpaintPromptHistoryKey[] = "ai_inpaint_prompt_history";

class APP_EXPORT AiInpaintPromptHistory {
 public:
  static constexpr int kMaxRecent = 10;

  // An empty history when nothing or no map is stored. Throws AppStorageStateError before the store is open.
  static AiInpaintPromptHistory load();
  void save() const;

  // Lists read element by element as trimmed text, empty ones dropped; a value that is not a list is empty.
  static AiInpaintPromptHistory fromJson(const QJsonObject& json);
  QJsonObject toJson() const;

  void recordUsed(const QString& prompt);
  void toggleFavorite(const QString& prompt);
  // The recent prompts that are not favourites.
  QStringList recentDisplay() const;

  const QStringList& favorites() const { return _favorites; }
  const QStringList& recent() const { return _recent; }

 private:
  QStringList _favorites;
  QStringList _recent;
};
