// Two bridge bodies without arguments that answer fixed texts: model releases outside the retouch pipeline.
#pragma once

#include <string>

namespace engine {

// Drops the inpaint model when it is loaded; "已释放涂抹消除模型" in every case.
std::string release_inpaint();

// The eye-state classifier stays loaded for the life of the process; only the text answers.
std::string release_eye_detection();

}  // namespace engine
