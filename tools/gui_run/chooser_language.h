// What the system's file chooser shows in words, as a user reads it in its detail view: its labels, buttons
// and their tooltips, the list's column headers and each listed folder's type and date. The names of files
// and folders are the user's own and are not read.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>

class QFileDialog;

// The chooser switched to its detail view with a click on its button and, when its folder lists nothing, moved
// up to the parent folder with a click; then every text of it that holds a word of Latin letters. An error
// when the view cannot be switched or lists nothing.
std::expected<QStringList, QString> englishInChooserDetailView(QFileDialog& chooser, std::chrono::milliseconds safety);
