// Photo picking's start-up wiring: its home pane with the dialogs it opens, the services every pick page's
// controller shares (made on first use, once the engine is loaded), and the opening of a project's page.
#pragma once

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include "page/home/custom_app_nav_pane.h"
#include "pick_photo/data/pp_project.h"

class DecodedImageCache;
class OverlayViewUtil;
class PpPickAppServices;
class PpPickProjectHandoff;
struct AppToolContext;

class PickPhotoWiring {
 public:
  explicit PickPhotoWiring(const AppToolContext& context);
  ~PickPhotoWiring();
  PickPhotoWiring(const PickPhotoWiring&) = delete;
  PickPhotoWiring& operator=(const PickPhotoWiring&) = delete;

  HomePaneBuilder pane();
  // Lays the project's pick page over the shell's pages; nothing before the shell is installed.
  void openPage(const PpProject& project, std::optional<QSet<QString>> pickOnlyNormalizedPaths);
  // What the retouch pages use to make a pick project of their export and open its page.
  PpPickProjectHandoff& handoff() { return *_handoff; }
  // The app-wide cache of decoded photos.
  DecodedImageCache& imageCache();

 private:
  PpPickAppServices& pickPages();

  const AppToolContext& _context;
  std::unique_ptr<PpPickAppServices> _pickPages;
  std::unique_ptr<OverlayViewUtil> _feedback;  // the pick pages' info bars, over the home frame
  std::unique_ptr<PpPickProjectHandoff> _handoff;
};
