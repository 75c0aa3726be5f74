// Work over a set of files on several threads at once, in files per second.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// `work` on every file once per round, `threads` threads taking the next file as they finish one; the
// files done per second of wall time over all rounds.
double files_per_second(const std::vector<std::string>& files, int rounds, unsigned threads,
                        const std::function<void(const std::string&)>& work);

}  // namespace bench
