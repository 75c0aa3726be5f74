// The bus notice that the user has confirmed quitting: running work (an import) stops now, so that the quit
// does not wait for it and leaves nothing suspended behind.
#pragma once

inline constexpr char kAppExitingEvent[] = "app_exiting";
