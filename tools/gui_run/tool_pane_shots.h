// A tool's project pane of a running app at its home frame, driven through its widgets: the rail button of
// the pane, the pane with its list loaded, and a folder dropped on it made into a project through the
// create dialog the drop opens, prefilled with the folder's name.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class ProjectListPane;
class ProjectNameDialog;
class QWidget;
class RailButton;

// The home frame's pane in view when it is a project pane; null otherwise.
ProjectListPane* shownProjectPane(QWidget& window);

// The rail's button of `railIndex`, the rail turned with the wheel until it is drawn whole.
std::expected<RailButton*, QString> railButtonInView(QWidget& window, int railIndex);

// The rail's button of `railIndex` brought into view and clicked, then the pane with its list loaded: the empty state, or a grid
// of at least `cards` cards (the create card counts).
std::expected<ProjectListPane*, QString> openProjectPane(QWidget& window, int railIndex, int cards,
                                                         std::chrono::milliseconds safety);

// What is done in the open create dialog before its confirm button is clicked (a shot, another name typed).
using NameDialogStep = std::function<std::expected<void, QString>(ProjectNameDialog& dialog)>;

// `folder` dropped on the pane; the create dialog it opens must name the project after the folder. Then
// `beforeConfirm` runs in the dialog, and its confirm button is clicked.
std::expected<void, QString> createProjectFromDrop(ProjectListPane& pane, const QString& folder,
                                                   std::chrono::milliseconds safety,
                                                   const NameDialogStep& beforeConfirm = {});

// The pane of `railIndex` opened and shot as PREFIX_pane, then `folder` dropped on it and the create dialog
// shot as PREFIX_create_dialog and confirmed with the folder's name.
std::expected<void, QString> createProjectFromPaneDrop(QWidget& window, int railIndex, const QString& folder,
                                                       std::chrono::milliseconds safety, const QString& shotPrefix,
                                                       const std::function<void(const QString& name, QWidget& window)>& shoot);
