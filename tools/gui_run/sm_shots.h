// The single-model tools from the home frame of a running app, on the real engine with the models the model
// host serves. With the face parsing and eye-state copies taken out of the data folder after the first run,
// each tool starts without its models: face restoration and enlargement show their first-use prompt, refuse
// a drop with "请先下载模型后再导入照片", download in the background behind the progress panel (the page closed
// and opened again meanwhile) and reach their import box; pasting by face shape asks for the face parsing
// model under a key of its own; the closed-eye check downloads through its modal dialog. Then each tool works
// on generated photos: a restored preview and its export, three photos enlarged four times, photos checked
// for closed eyes and the open ones exported as links. Every screen the run reaches is shot.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// What the model host needs for the run: the tools' own model files sent slowly, so their downloads stay in
// progress long enough to close and reopen a page.
QStringList smModelHostArguments();

std::expected<void, QString> captureSmScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
