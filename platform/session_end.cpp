// How the end of a desktop session reaches the game: a hangup (a closing terminal,
// a session manager) reads as a window close, and a lost X display runs the game's
// handler once before the process ends.
#include <SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/internal.h"
#include "platform/platform.h"

namespace {

constexpr int kDisplayLostExit = 1;  // the status Xlib's own handler ends with

volatile sig_atomic_t g_hangup = 0;  // a SIGHUP came; the event pump turns it into a close
bool g_hangupCaught = false;         // our SIGHUP handler is in place
void (*g_displayLost)() = nullptr;   // the game's handler for a lost display
bool g_displayLostRan = false;       // it has run

void OnHangup(int) { g_hangup = 1; }

// Xlib calls this in the thread that found the broken connection, outside any
// signal; Xlib must not be returned into, so the process ends here.
int OnXConnectionLost(Display*) {
  if (g_displayLost != nullptr && !g_displayLostRan) {
    g_displayLostRan = true;
    g_displayLost();
  }
  _exit(kDisplayLostExit);
}

}  // namespace

void SetDisplayLostHandler(void (*handler)()) { g_displayLost = handler; }

namespace platform_internal {

// SIGTERM and SIGINT already reach the event queue as SDL_QUIT; a hangup joins
// them, unless it was ignored when the game started (nohup).
void WatchSessionEnd() {
  g_hangup = 0;
  struct sigaction old {};
  if (sigaction(SIGHUP, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL) {
    struct sigaction hangup {};
    hangup.sa_handler = OnHangup;
    sigemptyset(&hangup.sa_mask);
    hangup.sa_flags = SA_RESTART;
    g_hangupCaught = sigaction(SIGHUP, &hangup, nullptr) == 0;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) XSetIOErrorHandler(OnXConnectionLost);
}

void UnwatchSessionEnd() {
  XSetIOErrorHandler(nullptr);
  if (g_hangupCaught) signal(SIGHUP, SIG_DFL);
  g_hangupCaught = false;
}

bool HangupReceived() { return g_hangup != 0; }

}  // namespace platform_internal
