// The home frame's tools pane: the title and subtitle over a scrolling, wrapping flow of the small photo
// tools' cards. A click on a card records the tool's enter event and asks for its dialog; the pane keeps
// no state and owns no data.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"
#include "photo_tools/page/pt_tool_entry_card.h"

class AppTelemetry;
class QScrollArea;

struct PtToolsPaneEntry {
  QString key;  // the module code; its enter event is the key followed by "_enter"
  QString title;
  QString description;
  IconNames icon;
  double iconSize;
};

// The seven tools in the pane's order.
APP_EXPORT const std::vector<PtToolsPaneEntry>& ptToolsPaneEntries();

class APP_EXPORT ToolsPane : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kGap = 20;

  // `open` shows the dialog of the tool with the key over the window of the pane; it is not awaited.
  ToolsPane(AppTelemetry& telemetry, std::function<void(const QString& key, QWidget* context)> open,
            QWidget* parent = nullptr);

  const std::vector<PtToolEntryCard*>& cards() const { return _cards; }
  QScrollArea* scrollArea() const { return _scroll; }
  QWidget* header() const { return _header; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void flowCards();

  std::vector<PtToolEntryCard*> _cards;
  QWidget* _header = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _flow = nullptr;
};
