/*
 * Checks that text() gives the bare message without causes, one cause unnumbered under "Caused
 * by:", and two causes numbered from 0, as in "0: bad header".
 */
#include "runtime/engine_error.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(EngineError, TextListsTheCauses) {
  struct Case {
    EngineError error;
    const char* text;
  };
  const Case cases[] = {
      {{"模型未加载", {}}, "模型未加载"},
      {{"cannot load model", {"file not found"}}, "cannot load model\n\nCaused by:\n    file not found"},
      {{"cannot load model", {"bad header", "truncated file"}},
       "cannot load model\n\nCaused by:\n    0: bad header\n    1: truncated file"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error.text(), c.text);
}

}  // namespace
}  // namespace engine
