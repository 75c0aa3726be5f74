/*
 * Defines the flag interface's defaulted destructor out of line, away from the header.
 */
#include "page/component/window/window_maximized_state.h"

WindowMaximizedState::~WindowMaximizedState() = default;
