// page_text <address>: shows the page in a web view of its own process (the
// profile is the process's: SUITE_WEB_PROFILE) and prints the page's text once
// it has loaded; status 1 when it did not. With PAGE_TEXT_STORE_AT_END=<file>
// it copies the profile's cookie store there as the engine's shutdown begins.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/app.h"
#include "platform/ui/dialog.h"
#include "platform/ui/web_view.h"

using namespace platform::ui;

namespace {

// A post routine added after the engine's own runs before it.
void CopyTheStore() {
    std::error_code ignored;
    std::filesystem::copy_file(std::filesystem::path(std::getenv("SUITE_WEB_PROFILE")) / "Cookies",
                               std::getenv("PAGE_TEXT_STORE_AT_END"),
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    InitUi();
    int rc = 1;
    {
        Dialog page(nullptr);
        page.SetTemplate("page", WS_POPUP, Size{200, 300});
        page.CreateModeless();
        WebView view;
        view.Create("", WS_CHILD | WS_VISIBLE, {0, 0, 200, 300}, &page, 10021);
        if (view.Navigate(argv[1]) &&
            PumpMessagesUntil([&] { return view.LoadedCount() > 0; }, std::chrono::seconds(20)) &&
            !view.LastLoadFailed()) {
            std::fputs(view.DocumentText().c_str(), stdout);
            rc = 0;
            if (std::getenv("PAGE_TEXT_STORE_AT_END") && std::getenv("SUITE_WEB_PROFILE")) qAddPostRoutine(CopyTheStore);
        }
        view.DestroyWindow();
        page.DestroyWindow();
    }
    return rc;
}
