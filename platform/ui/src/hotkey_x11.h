#pragma once

#include <functional>

// Global hot keys on the X display, when the session has one: the key is
// grabbed on the root window, so another program cannot take it and its
// presses reach this process whichever window has the input.
namespace platform::ui::detail {

enum class GrabResult { NoDisplay, Grabbed, Taken };

// Grabs the key (system modifier and virtual-key codes); NoDisplay without an
// X display or for a key the display has no key for.
GrabResult GrabGlobalKey(unsigned modifiers, unsigned vk);
void UngrabGlobalKey(unsigned modifiers, unsigned vk);
// Called with the key of each grabbed press.
void SetGlobalKeyHandler(std::function<void(unsigned modifiers, unsigned vk)> handler);
// Presses the key on the X server through XTest from a connection of its own
// and waits (handling messages) until a grabbed press arrives: 1 it did, 0 it
// did not, -1 no X display or no XTest there.
int PressOnServer(unsigned modifiers, unsigned vk);

}  // namespace platform::ui::detail
