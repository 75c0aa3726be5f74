// The engine's test programs: GoogleTest's usual entry, ended the way every test program of ours ends.
#include <gtest/gtest.h>

#include "finish_test_process.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  vexilo::finish_test_process(RUN_ALL_TESTS());
}
