/*
 * Runs command-line PDF programs as child processes and turns what they print or write into plain
 * values for the tests. Every wrapper goes through run_tool, which captures both output streams
 * and the exit code. Apart from qpdf_check, which hands the run back unjudged, the wrappers report
 * a non-zero exit as a non-fatal failure and still parse what arrived, so a caller may get an
 * empty or partial result from a test that has already failed. Rendering passes through a
 * temporary image file next to the PDF, so that folder must be writable.
 */
#include "pdf_export/pdf_tools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>

// POSIX leaves it to the program to declare this variable. It is handed to the child so that the
// tool runs with the environment of the test.
extern char** environ;

namespace engine::testing {
namespace {

// The Debian package that brings each tool.
std::string package_of(const std::string& tool) { return tool == "qpdf" ? "qpdf" : "poppler-utils"; }

// An unset PATH is treated as empty, so nothing is found. Empty entries are skipped.
bool on_path(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && ::access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Takes over the descriptor and closes it. The loop ends at end of file, which comes only once
// every write end of the pipe is closed, in this process as well as in the child.
std::string read_all(int fd) {
  std::string out;
  std::array<char, 65536> buffer;
  for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) != 0;) {
    // A read interrupted by a signal is repeated; any other error ends the loop and keeps what has
    // arrived so far.
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buffer.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Rgb8Image read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t max_value = 0;
  in >> magic >> width >> height >> max_value;
  // Exactly one white-space byte separates the header from the pixels, and the extraction above
  // leaves it unread. Skipping white space in general would also swallow leading pixel bytes with
  // values such as 10 or 32.
  in.get();
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  in.read(reinterpret_cast<char*>(image.pixels.data()), static_cast<std::streamsize>(image.pixels.size()));
  // A short read sets the stream's fail state, so this one check covers a truncated or absent file
  // as well as a wrong format.
  EXPECT_TRUE(magic == "P6" && max_value == 255 && in) << "not an 8-bit PPM: " << path;
  return image;
}

}  // namespace

// The first argument is the program name, and an empty list throws from at(0). A missing program
// is a test failure with an empty result, while a pipe or spawn that fails throws.
ToolRun run_tool(const std::vector<std::string>& argv) {
  if (!on_path(argv.at(0))) {
    ADD_FAILURE() << argv[0] << " is not on PATH: install the Debian package " << package_of(argv[0])
                  << " (scripts/setup.sh --no-build installs scripts/packages.txt)";
    return {};
  }
  int out_pipe[2];
  int err_pipe[2];
  // With O_CLOEXEC the child does not keep the original pipe ends after exec. The duplicates made
  // below on descriptors 1 and 2 do not carry the flag and stay open for the tool.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // The pointers borrow from argv, which outlives the spawn call. The list must end with a null
  // pointer.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // test-programs: from callers of run_tool (argv)
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The write ends are closed here straight after the spawn. While this process held them,
  // read_all would never see end of file and would block for good.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);

  ToolRun run;
  // Both pipes are drained at once so that neither can fill up and stall the tool.
  std::thread err_reader([&run, fd = err_pipe[0]] { run.err = read_all(fd); });
  run.out = read_all(out_pipe[0]);
  // The reader thread fills run.err while this thread fills run.out, so the two never touch the
  // same member. The join must come before run is returned, because the thread holds a reference
  // to it.
  err_reader.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A tool killed by a signal has no exit status and is reported as -1.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ToolRun qpdf_check(const std::string& pdf) { return run_tool({"qpdf", "--check", pdf}); }

std::vector<PdfListedImage> list_pdf_images(const std::string& pdf) {
  const ToolRun run = run_tool({"pdfimages", "-list", pdf});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<PdfListedImage> images;
  std::stringstream lines(run.out);
  std::string line;
  std::getline(lines, line);  // column names
  std::getline(lines, line);  // rule
  while (std::getline(lines, line)) {
    std::stringstream fields(line);
    PdfListedImage image;
    std::string number;
    std::string type;
    std::string bpc;
    std::string interpolate;
    fields >> image.page >> number >> type >> image.width >> image.height >> image.colour >> image.components >>
        bpc >> image.encoding >> interpolate >> image.object;
    // A row that is too short or has text where a number belongs puts the stream in a failed state
    // and is left out. Columns after the object number are ignored.
    if (fields) images.push_back(image);
  }
  return images;
}

std::vector<uint8_t> decoded_stream(const std::string& pdf, uint32_t object) {
  const ToolRun run =
      run_tool({"qpdf", fmt::format("--show-object={}", object), "--filtered-stream-data", pdf});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The stream may be binary. std::string keeps zero bytes, so copying it by its iterators loses
  // nothing.
  return {run.out.begin(), run.out.end()};
}

std::vector<PdfPageSize> pdf_page_sizes(const std::string& pdf) {
  // Giving a page range makes pdfinfo print one size line per page instead of a single one for the
  // document. The upper bound only has to exceed the real page count.
  const ToolRun run = run_tool({"pdfinfo", "-f", "1", "-l", "100000", pdf});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<PdfPageSize> sizes;
  std::stringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    PdfPageSize size;
    uint32_t page = 0;
    // "Page    1 size: 595.276 x 841.89 pts (A4)"
    if (std::sscanf(line.c_str(), "Page %u size: %lf x %lf", &page, &size.width, &size.height) == 3) {
      sizes.push_back(size);
    }
  }
  return sizes;
}

std::string pdf_info_field(const std::string& pdf, std::string_view field) {
  const ToolRun run = run_tool({"pdfinfo", "-isodates", pdf});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The colon belongs to the label, so a field name does not match a longer one that starts the
  // same way.
  const std::string label = fmt::format("{}:", field);
  std::stringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(label)) continue;
    // Skips the spaces that align the values. A field with an empty value gives the same empty
    // string as a missing one.
    const size_t value = line.find_first_not_of(' ', label.size());
    return value == std::string::npos ? std::string() : line.substr(value);
  }
  return {};
}

Rgb8Image render_pdf_page(const std::string& pdf, uint32_t page, uint32_t dpi) {
  // Beside the PDF, which lives in the test's own folder.
  const std::string number = std::to_string(page);
  const std::string prefix = fmt::format("{}.page{}", pdf, number);
  // With -singlefile the tool writes exactly prefix.ppm, without a page number added, so the name
  // can be known beforehand.
  const ToolRun run = run_tool({"pdftoppm", "-r", std::to_string(dpi), "-f", number, "-l", number, "-singlefile",
                                pdf, prefix});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string ppm = prefix + ".ppm";
  Rgb8Image image = read_ppm(ppm);
  std::filesystem::remove(ppm);
  return image;
}

}  // namespace engine::testing
