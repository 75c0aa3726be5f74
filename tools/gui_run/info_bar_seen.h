// Whether a user sees an info bar: faded in, not closing, and nothing over its middle.
#pragma once

class InfoBar;

bool infoBarSeen(const InfoBar& bar);
