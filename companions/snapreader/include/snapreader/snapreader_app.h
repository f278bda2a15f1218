#pragma once

#include <string>
#include <vector>

// The program: one instance ("snapreader"), started with the main window's handle.
class CSnapreaderApp {
public:
    // The exit code; without an argument the program ends at once.
    int InitInstance(const std::vector<std::string>& args);
};
