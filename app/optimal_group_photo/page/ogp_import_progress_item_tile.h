// One photo's row in the import dialog: its file name, the hint with a steady counter box, the status and a
// thin progress bar (red once failed).
#pragma once

#include "optimal_group_photo/controller/ogp_import_progress_controller.h"

class QWidget;

QWidget* ogpImportProgressItemTile(const OgpImportImageItem& item);
