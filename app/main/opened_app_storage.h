// The settings store while it is open; none before the start-up opened it or after a data reset.
#pragma once

class AppKeyValueStore;

AppKeyValueStore* openedAppStorage();
