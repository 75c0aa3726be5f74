// Matting projects on a real database with real folders.
#pragma once

#include "support/tool_project_fixture.h"

namespace pm_test {

class PmProjectFixture : public test_support::ToolProjectFixture {
 protected:
  PmProjectFixture() : ToolProjectFixture("pm_projects") {}
};

}  // namespace pm_test
