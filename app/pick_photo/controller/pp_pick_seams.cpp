/*
 * Defines the interfaces' virtual destructors outside the headers, so their virtual tables have
 * one home.
 */
#include "pick_photo/controller/pp_folder_watch.h"
#include "pick_photo/controller/pp_pick_seams.h"

PpPhotoSizes::~PpPhotoSizes() = default;
PpPreRetouch::~PpPreRetouch() = default;
PpPickServerNotices::~PpPickServerNotices() = default;
PpFolderSubscription::~PpFolderSubscription() = default;
PpFolderWatcher::~PpFolderWatcher() = default;
