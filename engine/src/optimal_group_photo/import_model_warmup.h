// The import's first inferences, on inputs of zeros, so that no real photo pays for a model's first run.
// Each warm-up runs once per process whatever the models' state then: a model loaded later is not warmed,
// and a caller that finds a warm-up running waits for it.
#pragma once

namespace engine {

// face_detection, face_recognition, face_quality and landmark_106, those that are loaded as their kinds.
void warm_up_face_models();

// eye_classifier and face_mesh, those that are loaded as their kinds.
void warm_up_eye_models();

}  // namespace engine
