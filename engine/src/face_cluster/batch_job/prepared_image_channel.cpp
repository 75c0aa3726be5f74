#include "face_cluster/batch_job/prepared_image_channel.h"

#include <utility>

namespace engine {

PreparedImageSender channel_send_function(PreparedImageChannelSender sender) {
  return [sender = std::move(sender)](PreparedImage&& image) { sender.send(std::move(image)); };
}

}  // namespace engine
