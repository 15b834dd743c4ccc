// SDL's virtual joysticks as the integration tests plug them in and pull them out:
// each a pad with two axes, twelve buttons and one hat.
#pragma once
#include <SDL.h>

namespace virtual_pads {

// Attaches a new virtual pad and opens it for the test's own button presses;
// nullptr if SDL refuses (SDL_GetError says why).
inline SDL_Joystick* PlugIn() {
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 1);
  return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

// Closes the test's handle and detaches the pad, as a cable pulled out.
inline void PullOut(SDL_Joystick* pad) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
  SDL_JoystickClose(pad);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

}  // namespace virtual_pads
