// Bridge functions that release the models of single tools; each replies with its fixed text and never fails.
#pragma once

#include <string>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"

namespace bridge {

template <>
struct Declaration<FunctionId::release_eye_detection> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::release_inpaint> : Declared<std::string()> {};

}  // namespace bridge
