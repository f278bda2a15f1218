// plughost <library.so> <module code>: loads a plug-in from a temporary
// program directory, runs the main window's setter sequence for the code and
// lists the exports it bound.
#include <cstdio>
#include <cstdlib>

#include "plughost/plug_host.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plughost <library.so> <module code>\n");
        return 2;
    }
    const std::filesystem::path library = argv[1];
    const int code = std::atoi(argv[2]);
    PlugHost host(library);
    if (!host.Load(library.filename().string())) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], host.module().file().c_str());
        return 1;
    }
    const ModuleSpec* spec = FindModuleSpec(code);
    if (!spec) {
        std::fprintf(stderr, "no plug-in has module code %d\n", code);
        return 2;
    }
    host.Configure(code);
    host.EveryCall(code);
    for (const char* name : spec->exports)
        std::printf("%s %s\n", name, host.module().Bound(name) ? "bound" : "missing");
    return 0;
}
