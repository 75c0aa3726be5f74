// The host's answer to "vexilo_ai/app_menu": the application menu's window commands. On this desktop
// hiding the application minimises its windows; hiding or showing other applications is not ours to do,
// so those succeed without effect.
#pragma once

#include "utils/method_channel.h"

MethodChannels::Handler appMenuHandler();
