// The program's entry point: the whole run is WinMain's.
#include "shell/shell.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
