// The dialogs and links that the home frame's user menu, title bar and the application menu open but that
// other modules own (about, invite code, settings, help documents, the maker's web site). Each receives the
// widget to show over; an empty hook leaves its entry doing nothing.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

struct HomeDialogHooks {
  std::function<void(QWidget* context)> showAbout;
  std::function<void(QWidget* context)> showInvite;
  std::function<void(QWidget* context)> showSettings;
  std::function<void(QWidget* context, const QString& docId)> openHelpDoc;
  // Opens the maker's web site; the result is not checked.
  std::function<void()> openOfficialSite;
};
