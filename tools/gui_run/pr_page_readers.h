// What the portrait retouch page of a running app shows: the page's route in view, and whether its current
// photo is drawn in the preview; and a row of its scrolled panels brought into view as a user scrolls.
#pragma once

#include <QPoint>
#include <QString>

#include <expected>

class PrProjectDetailRoute;
class QWidget;

// The route whose page the window shows; null while none is.
PrProjectDetailRoute* shownPrRoute(QWidget& window);

// The route's current photo on show, as the engine rendered it or (unedited) as its file holds it, with no
// load of it under way.
bool prCurrentPreviewDrawn(const PrProjectDetailRoute& route);

// Turns the wheel over the panel, towards the widget, as a user scrolls to a row, until the point `at` of the
// widget takes clicks.
std::expected<void, QString> scrollPanelToClickable(QWidget& panel, QWidget& widget, QPoint at);
