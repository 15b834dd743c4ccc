// Keyboard and joypad hold counters: how many frames in a row each input is down.
#include "shell/shell.h"

int UpdateKeyCounters() {
  char keys[256];
  GetHitKeyStateAll(keys);
  for (int i = 0; i < 256; ++i) KeyCounters[i] = keys[i] == 1 ? KeyCounters[i] + 1 : 0;
  return 0;
}

static void CountMask(int mask, int* counters) {
  for (int b = 0; b < kPadBits; ++b) counters[b] = (mask >> b) & 1 ? counters[b] + 1 : 0;
}

void UpdatePadCounters() {
  CountMask(GetJoypadInputState(1), Pad1Counters);
  CountMask(GetJoypadInputState(2), Pad2Counters);
}

// The settings file may hold any integer as a button number; only 0..15 name a
// counter, so anything else is a button that is never down.
static int* PadCounterSlot(int pad, PadAction a) {
  const int32_t* buttons = pad == 1 ? Pad1Buttons : pad == 2 ? Pad2Buttons : nullptr;
  if (buttons == nullptr || a < 0 || a >= kPadActionCount) return nullptr;
  int bit = buttons[a];
  if (bit < 0 || bit >= kPadBits) return nullptr;
  return pad == 1 ? &Pad1Counters[bit] : &Pad2Counters[bit];
}

int PadCounter(int pad, PadAction a) {
  int* slot = PadCounterSlot(pad, a);
  return slot ? *slot : 0;
}

void ClearPadCounter(int pad, PadAction a) {
  if (int* slot = PadCounterSlot(pad, a)) *slot = 0;
}
