#pragma once

#include <string>

// What the login page needs of the start window that holds it. The start window
// implements it and sets g_pStartWnd before its modal loop starts.
class IStartWindow {
public:
    // Ends the start window signed in: clears its not-signed-in flag and asks its
    // own thread to end the modal loop. Safe from any thread; destroys nothing.
    virtual void CloseAfterLogin() = 0;

    // The web address numbered `key` of the UrlInfo table the start window
    // loaded when it opened; empty when there is none.
    virtual std::string UrlText(int key) const = 0;

protected:
    ~IStartWindow() = default;
};

// The one start window of the process; null before it is constructed.
extern IStartWindow* g_pStartWnd;
