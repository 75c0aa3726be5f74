// Retouch projects on a real database with real folders.
#pragma once

#include "support/tool_project_fixture.h"

namespace pr_test {

class PrProjectFixture : public test_support::ToolProjectFixture {
 protected:
  PrProjectFixture() : ToolProjectFixture("pr_projects") {}
};

}  // namespace pr_test
