// Inpaint projects on a real database with real folders.
#pragma once

#include "support/tool_project_fixture.h"

namespace ip_test {

class IpProjectFixture : public test_support::ToolProjectFixture {
 protected:
  IpProjectFixture() : ToolProjectFixture("ip_projects") {}
};

}  // namespace ip_test
