// Peak resident memory of a piece of work, measured in a process of its own: this program started again with
// arguments that make it do only that work and report its peak. The peak comes from the process's own record
// (VmHWM, fresh since exec), not from the rusage of a spawned child: posix_spawn starts the child in the parent's
// memory, and the kernel keeps that figure across the exec.
#pragma once

#include <string>
#include <vector>

namespace bench {

// This process's peak resident memory as one line ("VmHWM: 123456 kB"), for a child to print last.
std::string peak_resident_report();

// Starts this program with `args`, waits for it to succeed and returns the peak it reported, in MiB. Its standard
// output goes to `output_file`; throws std::runtime_error when it fails or reports no peak.
double child_peak_mib(const std::vector<std::string>& args, const std::string& output_file);

}  // namespace bench
