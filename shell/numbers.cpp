// Numbers drawn with the ten-cell digit sheet, anchored on their first digit.
#include "shell/shell.h"

int CountDigits(int value) {
  if (value >= 1000000) return 6;
  int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
  int digits = 1;
  while (magnitude >= 10 && digits < 6) {
    magnitude /= 10;
    ++digits;
  }
  return digits;
}

// A negative value can only come from a damaged settings file; it has no digit
// cells, so nothing is drawn rather than reading outside the sheet.
void DrawNumber(int value, int x, int y, float scale) {
  if (value < 0) return;
  int n = CountDigits(value);
  for (int k = 0; k < n; ++k) {
    DrawRotaGraph(x + 25 * (n - k), y, scale, 0.0, DigitCells[value % 10], 1, 0);
    value /= 10;
  }
}
