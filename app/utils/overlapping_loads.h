// Loads of one list that may overlap: a reload can start before the last one has ended. The list is loading
// from the first start to the last end, not only until the first load ends.
#pragma once

class OverlappingLoads {
 public:
  // True when the list went from idle to loading.
  bool start() { return _running++ == 0; }
  // True when the list went from loading to idle.
  bool finish() { return _running > 0 && --_running == 0; }
  bool loading() const { return _running > 0; }

 private:
  int _running = 0;
};
