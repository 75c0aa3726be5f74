// The donor photos of one composition. A file that several replacements take faces from is decoded once for
// all the ops that hold it at the same time, and the last one decoded stays for the ops after them; a photo
// the caller already holds decoded (its base at full size) stands in for its file.
#pragma once

#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

class DonorPhotos {
 public:
  DonorPhotos() = default;
  DonorPhotos(const DonorPhotos&) = delete;
  DonorPhotos& operator=(const DonorPhotos&) = delete;

  // `photo` is the file at `path` as open_fusion_photo decodes it; it is read in place and must outlive this.
  void adopt(const std::string& path, const Rgb8Image& photo);

  // The photo at `path`, decoded when no op holds it; the decoder's error unchanged. Safe from any thread.
  std::expected<std::shared_ptr<const Rgb8Image>, EngineError> open(const std::string& path);

 private:
  struct Entry {
    std::mutex opening;  // held through a decode, so concurrent ops of one file wait for it
    std::weak_ptr<const Rgb8Image> photo;
    std::shared_ptr<const Rgb8Image> adopted;
  };

  std::shared_ptr<Entry> entry_for(const std::string& path);

  std::mutex _lock;  // guards the map and the last photo
  std::map<std::string, std::shared_ptr<Entry>> _entries;
  std::shared_ptr<const Rgb8Image> _last;
};

}  // namespace engine
