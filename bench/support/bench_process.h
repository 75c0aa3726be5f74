// Other programs started by the benchmarks: the peers they are measured beside.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <expected>
#include <string>
#include <vector>

namespace bench {

// What to start and where its standard streams go; an empty file name leaves a stream as this program has it.
// Every member has a default, so that a designated initializer may leave any out (GCC 12 warns otherwise).
struct Command {
  std::vector<std::string> args = {};       // args[0] is looked up on PATH
  std::vector<std::string> extra_env = {};  // NAME=value, ahead of this program's own environment
  std::string input_file = {};              // read as standard input
  std::string output_file = {};             // standard output, created or emptied
  bool errors_to_output = false;            // standard error goes where standard output goes
};

// A command made ready to start: the argument and environment arrays and the stream redirections are built
// here, so that a clock read just before start() times the child alone.
class PreparedCommand {
 public:
  explicit PreparedCommand(Command command);
  ~PreparedCommand();
  // The arrays point into the strings held here, and the redirections may not be copied.
  PreparedCommand(const PreparedCommand&) = delete;
  PreparedCommand& operator=(const PreparedCommand&) = delete;

  // The child's process id, or posix_spawnp's error number.
  std::expected<pid_t, int> start() const;

 private:
  Command command_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
  posix_spawn_file_actions_t actions_;
};

// Waits for the child to end; whether it exited with status 0.
bool wait_succeeded(pid_t pid);

// Waits for whichever child of this program ends first; whether it exited with status 0.
bool wait_any_succeeded();

struct RunFailure {
  int start_error = 0;  // posix_spawnp's error number; 0 when the child started but did not exit with 0
};

// Runs the command to its end: the wall time in seconds from its start to its exit.
std::expected<double, RunFailure> run_timed(const Command& command);

// Runs the command `runs` times, one after another: each run's wall time in milliseconds, or the first failure.
std::expected<std::vector<double>, RunFailure> run_timed_ms(const Command& command, int runs);

}  // namespace bench
