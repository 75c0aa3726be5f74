// Empties every group-photo cache and result slot that can hold an edit of a photo: called when the app bakes
// a photo's edits into a new working base and when the project page closes.
#pragma once

namespace engine {

// Never fails; a cache or slot whose lock is poisoned is left untouched.
void clear_optimal_group_photo_layer_cache();

}  // namespace engine
