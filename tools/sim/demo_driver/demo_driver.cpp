// demo_driver --bind-config <program folder> <front-end address>
//     writes the settings of a workstation bound to the simulator's demo account
// demo_driver --unbound-config <program folder> <front-end address>
//     the same settings of a workstation not bound yet (no config.ini, WetherBind 0)
// demo_driver --out <folder> [--pid <pid>] <step>...
//     runs the steps against the program's windows; the first failing step ends
//     the run with status 2 and says why. Steps:
//       wait=<title>          a shown top-level window with the title becomes current (20 s);
//                             "wait=" takes an untitled one
//       popup                 the shown window the current one holds up (its last active popup,
//                             a modal dialog over it) becomes current (20 s)
//       shot=<name>           a picture of the current window: <folder>/<name>.png
//       screen=<name>         a picture of the whole screen
//       check=<name>          the current window on the display (<name>.png) against its
//                             offscreen rendering (<name>.rendered.png): same size, not one
//                             colour, 95 % of the pixels no other window covers equal (5 s)
//       text=<ids>=<text>     sets the text of a control; <ids> is a path of control
//                             ids from the current window, e.g. 141/1033
//       click=<ids>           the control's click (WM_COMMAND BN_CLICKED to its parent)
//       command=<id>          posts WM_COMMAND <id> to the current window (a menu's command)
//       post=<msg>/<wParam>   posts the message (numbers, 0x for hex) to the current window
//       answer=<title>=<key>  a box of the toolkit, not a window of the layer, titled <title>
//                             on the display: focused and answered with the key, gone then (xdotool, 20 s)
//       mouse=<x>,<y>         a left click at that point of the current window, on the display (xdotool)
//       press=<ids>[@x,y]     a click of the mouse on the display at the control's point (its
//                             centre, or x,y from its top-left corner): it takes the input;
//                             press=@x,y: a point of the current window
//       press2=<ids>@x,y      the same, a double click
//       type=<text>           the text typed on the display's keyboard where the input is
//                             (UTF-8; a bar-code scanner types its code the same way;
//                             other than ASCII it is pasted, as an input method commits it)
//       gone                  waits until the current window has gone (60 s)
//       ended                 waits until the program (--pid) has ended (60 s)
//       pause=<ms>            waits
//       key=<mods>/<vk>       a key (MOD_* bits, virtual-key code) pressed and released on the
//                             X server by XTest, as a keyboard does it (a global hot key's press)

#include <QClipboard>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "platform/ui/app.h"
#include "platform/ui/messages.h"
#include "platform/ui/server_keys.h"
#include "platform/ui/testing.h"
#include "platform/ui/top_level.h"
#include "sim/frontend_cipher.h"
#include "sim/frontend_defaults.h"

namespace fs = std::filesystem;
namespace ui = platform::ui;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

std::string Gbk(const std::string& utf8) {
    return platform::Utf8ToGbk(utf8).text;
}

std::string Encrypt(const std::string& keyHex, const std::string& dataHex) {
    auto key = sim::cipher::fromHex(keyHex), data = sim::cipher::fromHex(dataHex);
    auto out = key && data ? sim::cipher::tripleDesEcb(*key, *data, true) : std::nullopt;
    return out ? sim::cipher::toHex(*out) : std::string();
}

// The prepaid-card service of the same simulator: its address up to the path,
// then "/stored/" (the card-phone query and the other services of that server).
std::string StoredValueBase(const std::string& url) {
    const auto host = url.find("://");
    const auto path = url.find('/', host == std::string::npos ? 0 : host + 3);
    return url.substr(0, path) + "/stored/";
}

int BindConfig(const fs::path& dir, const std::string& url, bool bound) {
    using A = sim::DemoAccount;
    const std::string wk = A::kLoginWorkingKey;
    const std::string tmk =
        Encrypt(A::kLoginMasterKey, wk.substr(0, 16)) + Encrypt(A::kLoginMasterKey, wk.substr(16));
    fs::create_directories(dir / "config");
    std::ofstream ini;
    if (bound) ini.open(dir / "config" / "config.ini", std::ios::binary);
    ini << Gbk("岑越商户ID:") << A::kMerchNo << "\r\n"
        << Gbk("岑越终端ID:") << "66660001\r\n"
        << "ID:" << A::kClientId << "\r\n"
        << "T1:" << tmk << "\r\n"
        << "T2:" << Encrypt(wk, "0000000000000000") << "\r\n"
        << Gbk("岑越商户名称:") << A::kMerchName;
    std::ofstream cfg(dir / "config.xml", std::ios::binary);
    cfg << "<?xml version=\"1.0\" "
           "encoding=\"gb2312\"?>\n<Info>\n<WetherBind>"
        << (bound ? 1 : 0) << "</WetherBind>\n<VERIFYED>1</VERIFYED>\n"
        << "<updateflage>1</updateflage>\n<DataVer>V1.0.20</DataVer>\n<Automaticlog>0</Automaticlog>\n"
        << "<ipstoredvalue>" << StoredValueBase(url) << "</ipstoredvalue>\n</Info>\n";
    std::ofstream addr(dir / "addr.xml", std::ios::binary);
    addr << "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<Info>\n<type>1</type>\n<ip1>" << url
         << "</ip1>\n<ipdown1>" << url << "</ipdown1>\n</Info>\n";
    // The screen-read key, Ctrl+F8 (the hot-key control's bits: Ctrl 2), and
    // the regions where snaphost_standin shows its amount and serial number
    // on the demo's 1280x800 display.
    std::ofstream snap(dir / "snapreader.xml", std::ios::binary);
    snap << "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Info>\n<cxscreen>1280</cxscreen>\n"
            "<cyscreen>800</cyscreen>\n<left>56</left>\n<top>434</top>\n<right>300</right>\n<bottom>480</bottom>\n"
            "<leftls>56</leftls>\n<topls>574</topls>\n<rightls>340</rightls>\n<bottomls>620</bottomls>\n"
            "<vk>119</vk>\n<sk>2</sk>\n</Info>\n";
    fs::permissions(dir / "config.xml", fs::perms::owner_read | fs::perms::owner_write);
    return (ini || !bound) && cfg && addr && snap ? 0 : 1;
}

struct Run {
    fs::path out;
    int pid = 0;
    ui::Hwnd current = 0;
};

int Fail(const std::string& step, const std::string& why) {
    std::fprintf(stderr, "demo_driver: %s: %s\n", step.c_str(), why.c_str());
    return 2;
}

ui::Hwnd ControlOnce(ui::Hwnd from, const std::string& path) {
    ui::Hwnd h = from;
    std::size_t at = 0;
    while (h && at <= path.size()) {
        auto slash = path.find('/', at);
        h = ui::GetDlgItem(h, std::atoi(path.substr(at, slash - at).c_str()));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return h;
}

template <class Done>
bool WaitFor(Done done, std::chrono::seconds limit) {
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

// xdotool with its arguments, no shell between: its exit status.
int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp("xdotool", argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A busy program may answer a look-up late (a loaded machine): tried for a while.
ui::Hwnd Control(ui::Hwnd from, const std::string& path) {
    ui::Hwnd h = 0;
    WaitFor([&] { return (h = ControlOnce(from, path)) != 0 || !ui::IsWindow(from); }, 10s);
    return h;
}

// A key name for xdotool's command line: letters, digits, '_' and '+' only.
bool SafeKey(const std::string& key) {
    return !key.empty() &&
           key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_+") == std::string::npos;
}

int Step(Run& r, const std::string& step) {
    const auto eq = step.find('=');
    const std::string verb = step.substr(0, eq), arg = eq == std::string::npos ? "" : step.substr(eq + 1);
    if (verb == "wait") {
        const std::string title = Gbk(arg);
        ui::Hwnd found = 0;
        if (!WaitFor([&] { return (found = ui::FindWindow(title)) && ui::IsWindowVisible(found); }, 20s))
            return Fail(step, "no such window");
        r.current = found;
        std::this_thread::sleep_for(300ms);  // let it paint
        return 0;
    }
    if (verb == "popup") {
        ui::Hwnd found = 0;
        if (!WaitFor([&] {
                found = ui::GetLastActivePopup(r.current);
                return found && found != r.current && ui::IsWindowVisible(found);
            }, 20s))
            return Fail(step, "no window over the current one");
        r.current = found;
        std::this_thread::sleep_for(300ms);  // let it paint
        return 0;
    }
    if (verb == "shot") {
        ui::Rect rect;
        if (!ui::GetWindowRect(r.current, rect)) return Fail(step, "no current window");
        QScreen* screen = QGuiApplication::primaryScreen();
        QPixmap picture =
            screen ? screen->grabWindow(0, rect.left, rect.top, rect.Width(), rect.Height()) : QPixmap();
        const fs::path file = r.out / (arg + ".png");
        if (picture.isNull() || !picture.save(QString::fromStdString(file.string())))
            return Fail(step, "no picture");
        std::printf("demo_driver: %s\n", file.string().c_str());
        return 0;
    }
    if (verb == "check") {
        ui::testing::ScreenComparison c;
        const fs::path shown = r.out / (arg + ".png"), drawn = r.out / (arg + ".rendered.png");
        // A paint may still be on its way to the display: a few tries.
        const bool ok = WaitFor([&] { return (c = ui::testing::CompareWithScreen(r.current, shown, drawn)).Matches(); }, 5s);
        std::printf("demo_driver: %s %dx%d, rendered %dx%d, %s%ld of %ld pixels equal\n", shown.string().c_str(),
                    c.screen.cx, c.screen.cy, c.rendered.cx, c.rendered.cy, c.flat ? "one colour, " : "", c.equal,
                    c.compared);
        if (!ok) return Fail(step, c.taken ? "the display does not show what the window draws" : "no pictures");
        return 0;
    }
    if (verb == "screen") {
        QScreen* screen = QGuiApplication::primaryScreen();
        QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
        const fs::path file = r.out / (arg + ".png");
        if (picture.isNull() || !picture.save(QString::fromStdString(file.string())))
            return Fail(step, "no picture");
        std::printf("demo_driver: %s\n", file.string().c_str());
        return 0;
    }
    if (verb == "text") {
        const auto eq2 = arg.find('=');
        ui::Hwnd control = Control(r.current, arg.substr(0, eq2));
        if (!control) return Fail(step, "no such control");
        ui::SendTextMessage(control, ui::WM_SETTEXT,
                            Gbk(eq2 == std::string::npos ? "" : arg.substr(eq2 + 1)));
        return 0;
    }
    if (verb == "click") {
        ui::Hwnd control = Control(r.current, arg);
        const auto slash = arg.rfind('/');
        ui::Hwnd parent = slash == std::string::npos ? r.current : Control(r.current, arg.substr(0, slash));
        if (!control || !parent) return Fail(step, "no such control");
        const int id = std::atoi(arg.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
        ui::PostMessage(parent, ui::WM_COMMAND, ui::MakeWParam(unsigned(id), ui::BN_CLICKED),
                        ui::LParam(control));
        std::this_thread::sleep_for(200ms);
        return 0;
    }
    if (verb == "command") {
        if (!ui::PostMessage(r.current, ui::WM_COMMAND, ui::MakeWParam(unsigned(std::atoi(arg.c_str())), 0), 0))
            return Fail(step, "no current window");
        std::this_thread::sleep_for(200ms);
        return 0;
    }
    if (verb == "post") {
        const auto slash = arg.find('/');
        const auto id = std::strtoul(arg.substr(0, slash).c_str(), nullptr, 0);
        const auto w = slash == std::string::npos ? 0ul : std::strtoul(arg.substr(slash + 1).c_str(), nullptr, 0);
        if (!ui::PostMessage(r.current, std::uint32_t(id), ui::WParam(w), 0)) return Fail(step, "no current window");
        std::this_thread::sleep_for(200ms);
        return 0;
    }
    if (verb == "answer") {
        const auto eq2 = arg.find('=');
        if (eq2 == std::string::npos) return Fail(step, "answer=<title>=<key>");
        const std::string title = arg.substr(0, eq2), key = arg.substr(eq2 + 1);
        if (title.find_first_of("'\\") != std::string::npos || !SafeKey(key))
            return Fail(step, "title or key not allowed");
        const std::string find = "xdotool search --onlyvisible --name '^" + title + "$' >/dev/null 2>&1";
        if (!WaitFor([&] { return std::system(find.c_str()) == 0; }, 20s)) return Fail(step, "no such box");
        // Focused first: the key goes where the input is. The key is its own
        // run: chained after the search, xdotool would send it to the found
        // window and, once the box has gone on the press, send the release as
        // an event of its own, which leaves the key down on the server, and
        // its repeats go to the window under the box.
        if (Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$", "windowfocus", "%1"}) != 0 &&
            std::system(find.c_str()) == 0)
            return Fail(step, "the box takes no focus");
        std::this_thread::sleep_for(200ms);
        if (Xdotool({"key", "--clearmodifiers", key}) != 0 && std::system(find.c_str()) == 0)
            return Fail(step, "no key sent");
        if (!WaitFor([&] { return std::system(find.c_str()) != 0; }, 10s)) return Fail(step, "the box stays");
        std::this_thread::sleep_for(200ms);
        return 0;
    }
    if (verb == "mouse") {
        ui::Rect rect;
        int x = 0, y = 0;
        if (std::sscanf(arg.c_str(), "%d,%d", &x, &y) != 2) return Fail(step, "mouse=<x>,<y>");
        if (!ui::GetWindowRect(r.current, rect)) return Fail(step, "no current window");
        const std::string click = "xdotool mousemove " + std::to_string(rect.left + x) + " " +
                                  std::to_string(rect.top + y) + " sleep 0.1 click 1 >/dev/null 2>&1";
        if (std::system(click.c_str()) != 0) return Fail(step, "no click");
        std::this_thread::sleep_for(200ms);
        return 0;
    }
    if (verb == "press" || verb == "press2") {
        const auto at = arg.find('@');
        ui::Hwnd control = at == 0 ? r.current : Control(r.current, arg.substr(0, at));
        ui::Rect rect;
        if (!control || !ui::GetWindowRect(control, rect)) return Fail(step, "no such control");
        int x = rect.Width() / 2, y = rect.Height() / 2;
        if (at != std::string::npos && std::sscanf(arg.c_str() + at + 1, "%d,%d", &x, &y) != 2)
            return Fail(step, "press=<ids>@x,y");
        if (Xdotool({"mousemove", "--sync", std::to_string(rect.left + x), std::to_string(rect.top + y), "click",
                     "--repeat", verb == "press2" ? "2" : "1", "--delay", "80", "1"}) != 0)
            return Fail(step, "no click sent");
        std::this_thread::sleep_for(300ms);
        return 0;
    }
    if (verb == "type") {
        const bool control = std::any_of(arg.begin(), arg.end(), [](char c) { return (unsigned char)c < 0x20; });
        if (arg.empty() || control) return Fail(step, "text not allowed");
        if (std::all_of(arg.begin(), arg.end(), [](char c) { return (unsigned char)c < 0x80; })) {
            if (Xdotool({"type", "--delay", "60", arg}) != 0) return Fail(step, "no key sent");
        } else {
            // A character without a key of its own would be typed by remapping
            // a key, which the program may read before the new map and lose:
            // it comes as an input method commits it, through the clipboard.
            QGuiApplication::clipboard()->setText(QString::fromStdString(arg));
            if (Xdotool({"key", "--clearmodifiers", "ctrl+v"}) != 0) return Fail(step, "no key sent");
            // The program asks this process for the text: answered meanwhile.
            for (auto until = Clock::now() + 1s; Clock::now() < until;) {
                QGuiApplication::processEvents();
                std::this_thread::sleep_for(20ms);
            }
        }
        std::this_thread::sleep_for(300ms);
        return 0;
    }
    if (verb == "gone") {
        if (!WaitFor([&] { return !ui::IsWindow(r.current) || !ui::IsWindowVisible(r.current); }, 60s))
            return Fail(step, "the window stays");
        return 0;
    }
    if (verb == "ended") {
        if (r.pid <= 0) return Fail(step, "no --pid");
        if (!WaitFor([&] { return ::kill(r.pid, 0) != 0; }, 60s)) return Fail(step, "the program runs on");
        return 0;
    }
    if (verb == "key") {
        const auto slash = arg.find('/');
        if (slash == std::string::npos) return Fail(step, "key=<mods>/<vk>");
        // The hot key is another program's: no press reaches this one.
        (void)ui::testing::PressKeyOnServer(unsigned(std::strtoul(arg.substr(0, slash).c_str(), nullptr, 0)),
                                            unsigned(std::strtoul(arg.substr(slash + 1).c_str(), nullptr, 0)));
        std::this_thread::sleep_for(200ms);
        return 0;
    }
    if (verb == "pause") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str())));
        return 0;
    }
    return Fail(step, "unknown step");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && (args[0] == "--bind-config" || args[0] == "--unbound-config"))
        return BindConfig(args[1], args[2], args[0] == "--bind-config");
    Run r;
    std::size_t i = 0;
    for (; i + 1 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
        if (args[i] == "--out") r.out = fs::absolute(args[i + 1]);
        if (args[i] == "--pid") r.pid = std::atoi(args[i + 1].c_str());
    }
    if (r.out.empty()) {
        std::fprintf(stderr, "usage: demo_driver --out <folder> [--pid <pid>] <step>...\n");
        return 1;
    }
    fs::create_directories(r.out);
    ui::InitUi();
    for (; i < args.size(); ++i)
        if (int rc = Step(r, args[i])) return rc;
    return 0;
}
