// A fixture for unit tests: a fresh recording platform and every game global
// back at its program-start zero.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "tests/recording/recording.h"

void ResetGameGlobals();  // every global of shell, match and screens to zero

// One frame's input: these keys and pad masks down, everything else up.
struct Input {
  std::vector<int> keys;
  int pad1 = 0;
  int pad2 = 0;
};
// Puts the input on the recording platform and counts it into the hold
// counters, as the start of a main-loop pass does.
void ApplyInput(const Input& in);

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rec::Reset();
    ResetGameGlobals();
  }
};
