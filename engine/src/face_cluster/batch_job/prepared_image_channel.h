// The channel that carries one PreparedImage per photo from a face job's preprocessing workers to its
// single embedding consumer.
#pragma once

#include "face_cluster/preprocess/face_preprocess.h"
#include "runtime/bounded_channel.h"

namespace engine {

using PreparedImageChannelSender = ChannelSender<PreparedImage>;
using PreparedImageReceiver = ChannelReceiver<PreparedImage>;

// The send function the per-image step calls; it holds a sending side until the function goes.
PreparedImageSender channel_send_function(PreparedImageChannelSender sender);

}  // namespace engine
