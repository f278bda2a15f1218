// tray_host: the notification area of a bare X display (a virtual display has
// no desktop, so a program's tray icon has nowhere to go). It owns the
// system-tray selection of the default screen, docks every icon that asks
// (the XEmbed dock request) side by side in its own window at the screen's
// top right, and prints "tray_host: docked <window> at <x>,<y>" with the
// icon's centre on the screen. Runs until it is stopped.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kIcon = 24, kSlots = 4;
constexpr long kRequestDock = 0, kEmbeddedNotify = 0;

// An icon may go before it is docked: its window's errors are not ours.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

void SendClientMessage(Display* d, Window to, Atom type, long mask, long a, long b, long c, long e) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = to;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = CurrentTime;
    ev.xclient.data.l[1] = a;
    ev.xclient.data.l[2] = b;
    ev.xclient.data.l[3] = c;
    ev.xclient.data.l[4] = e;
    XSendEvent(d, to, False, mask, &ev);
}

}  // namespace

int main() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "tray_host: no display\n");
        return 1;
    }
    std::signal(SIGTERM, SIG_DFL);
    XSetErrorHandler(IgnoreErrors);
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    const int left = DisplayWidth(d, screen) - kSlots * kIcon;
    const Window host = XCreateSimpleWindow(d, root, left, 0, kSlots * kIcon, kIcon, 0, BlackPixel(d, screen),
                                            WhitePixel(d, screen));
    XStoreName(d, host, "tray_host");
    const Atom orientation = XInternAtom(d, "_NET_SYSTEM_TRAY_ORIENTATION", False);
    const long horizontal = 0;
    XChangeProperty(d, host, orientation, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&horizontal), 1);
    XMapRaised(d, host);

    const Atom selection = XInternAtom(d, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), False);
    const Atom opcode = XInternAtom(d, "_NET_SYSTEM_TRAY_OPCODE", False);
    const Atom xembed = XInternAtom(d, "_XEMBED", False);
    XSetSelectionOwner(d, selection, host, CurrentTime);
    if (XGetSelectionOwner(d, selection) != host) {
        std::fprintf(stderr, "tray_host: another notification area runs on this display\n");
        return 1;
    }
    // Icons that wait for a notification area learn of this one.
    SendClientMessage(d, root, XInternAtom(d, "MANAGER", False), StructureNotifyMask, long(selection), long(host), 0,
                      0);
    XSync(d, False);
    std::printf("tray_host: ready\n");
    std::fflush(stdout);

    std::vector<Window> icons;
    for (;;) {
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type == ClientMessage && ev.xclient.message_type == opcode && ev.xclient.data.l[1] == kRequestDock) {
            const Window icon = Window(ev.xclient.data.l[2]);
            if (icons.size() >= std::size_t(kSlots)) continue;  // slots are not reused
            const int x = int(icons.size()) * kIcon;
            XReparentWindow(d, icon, host, x, 0);
            XResizeWindow(d, icon, kIcon, kIcon);
            SendClientMessage(d, icon, xembed, NoEventMask, kEmbeddedNotify, 0, long(host), 0);
            XMapRaised(d, icon);
            XSync(d, False);
            icons.push_back(icon);
            std::printf("tray_host: docked 0x%lx at %d,%d\n", icon, left + x + kIcon / 2, kIcon / 2);
            std::fflush(stdout);
        }
    }
}
