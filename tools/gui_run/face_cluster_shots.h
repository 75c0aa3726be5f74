// The face-clustering screens of a running app at its home frame: a project with a few generated photos,
// a stored clustering result and a target person is written to the app's database (no engine run), the
// rail opens the face-clustering pane, which lists it, and the pane opens the project's page on the
// clustered view with every action of such a project. Each screen is handed to `shoot` with its name once
// it has loaded; the page is closed again at the end.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

#include "face_cluster/data/fc_project.h"

class FcProjectDetailPage;
class QWidget;
class ClusteredView;
class UnclusterView;

using FaceClusterShoot = std::function<void(const QString& name, QWidget& window)>;

// The project page shown in the window, if any.
FcProjectDetailPage* shownProjectPage(QWidget& window);
// Closes the shown project page through its own close control and waits until it has gone and the pane
// listing the projects is back.
std::expected<void, QString> closeProjectPage(QWidget& window, std::chrono::milliseconds safety);

// The shown project page's clustered view once its persons, photos and avatars have loaded and faded in.
ClusteredView* shownClusteredViewLoaded(QWidget& window);
// A new project without photos, stored as the app stores one.
std::expected<Project, QString> storeEmptyProject(const QString& name, std::chrono::milliseconds safety);
// The shown project page's photo view before clustering, if any.
UnclusterView* shownUnclusterView(QWidget& window);
// Every photo of the view decoded or known to fail.
bool photosSettled(UnclusterView& view, qsizetype count);

// `photoFolder`: where the generated photos are written (an empty folder the caller removes).
std::expected<void, QString> captureFaceClusterScreens(QWidget& window, const QString& photoFolder,
                                                       std::chrono::milliseconds safety, const FaceClusterShoot& shoot);
