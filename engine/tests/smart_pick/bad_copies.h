// The copies of a real photo that a shoot's bad frames look like (blurred, darkened, brightened, duplicated),
// made by Pillow, and the verdicts the smart pick gives them as the user reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/outside_command.h"
#include "vexilo_test_paths.h"

namespace engine::testing {

// original.png, duplicate.png, blurred.png, dark.png and bright.png of `photo`, written into `folder`.
inline void make_bad_copies(const std::string& photo, const std::filesystem::path& folder) {
  const std::string script =
      vexilo::test_path("VEXILO_SOURCE_DIR") + "/engine/tests/smart_pick/fixtures/make_photo_copies.py";
  const auto run = run_outside_command("/usr/bin/python3 " + shell_quoted(script) + " " + shell_quoted(photo) + " " +
                                       shell_quoted(folder.string()) + " 2>&1");
  ASSERT_EQ(run.exit_code, 0) << run.output;
}

// The issue chips a photo with these verdicts shows, or " 正常".
inline std::string verdict_text(bool closed_eye, bool blurred, bool over, bool under) {
  std::string text;
  if (closed_eye) text += " 闭眼";
  if (blurred) text += " 模糊";
  if (over) text += " 过曝";
  if (under) text += " 欠曝";
  return text.empty() ? " 正常" : text;
}

}  // namespace engine::testing
