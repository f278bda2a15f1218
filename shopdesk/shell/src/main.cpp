#include "platform/exit_process.h"
#include "shell/brisko_app.h"

int main() {
    TheApp().InitInstance();
    // The run is over: end as the framework does, without unwinding the
    // modules whose threads may still be finishing.
    platform::ExitProcess(0);
}
