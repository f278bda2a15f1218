#include "automatic/automatic_app.h"
#include "platform/paths.h"

int main() {
    CAutomaticApp app(platform::ProgramDir());
    (void)app.InitInstance();
    return 0;
}
