/*
 * Starts other programs with posix_spawnp and times them up to their exit. PreparedCommand builds
 * the arrays and redirections first; run_timed then reads the clock, calls start() and waits in
 * wait_succeeded, and run_timed_ms repeats that, stopping at the first failure. A child from
 * start() has to be waited for, or it stays behind as a zombie.
 */
#include "support/bench_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "support/bench_timing.h"

extern char** environ;

namespace bench {

// command_ is declared before environment_, so it is already filled when extra_env is read from
// it.
PreparedCommand::PreparedCommand(Command command) : command_(std::move(command)), environment_(command_.extra_env) {
  for (std::string& arg : command_.args) argv_.push_back(arg.data());
  argv_.push_back(nullptr);
  for (char** e = environ; *e != nullptr; ++e) environment_.emplace_back(*e);
  // Pointers are taken once environment_ has stopped growing, because a reallocation would move
  // the strings and leave them dangling.
  for (std::string& e : environment_) envp_.push_back(e.data());
  envp_.push_back(nullptr);
  // Last, so that nothing after it can throw and leave it undestroyed.
  posix_spawn_file_actions_init(&actions_);
  if (!command_.input_file.empty()) {
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, command_.input_file.c_str(), O_RDONLY, 0);
  }
  if (!command_.output_file.empty()) {
    posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, command_.output_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // File actions run in the order they were added, so this one comes after the output redirection:
  // standard error then follows the new standard output.
  if (command_.errors_to_output) posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
}

PreparedCommand::~PreparedCommand() { posix_spawn_file_actions_destroy(&actions_); }

std::expected<pid_t, int> PreparedCommand::start() const {
  if (command_.args.empty()) return std::unexpected(EINVAL);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv_[0], &actions_, nullptr, argv_.data(), envp_.data());
  if (error != 0) return std::unexpected(error);
  return pid;
}

bool wait_succeeded(pid_t pid) {
  int status = 0;
  // A child ended by a signal fails WIFEXITED and so counts as failed.
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool wait_any_succeeded() {
  int status = 0;
  return ::wait(&status) >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::expected<double, RunFailure> run_timed(const Command& command) {
  const PreparedCommand prepared(command);
  const auto start = Clock::now();
  const auto pid = prepared.start();
  if (!pid) return std::unexpected(RunFailure{pid.error()});
  if (!wait_succeeded(*pid)) return std::unexpected(RunFailure{});
  return seconds_since(start);
}

std::expected<std::vector<double>, RunFailure> run_timed_ms(const Command& command, int runs) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    const auto seconds = run_timed(command);
    if (!seconds) return std::unexpected(seconds.error());
    ms.push_back(*seconds * 1e3);
  }
  return ms;
}

}  // namespace bench
