#include <string>
#include <vector>

#include "snapreader/snapreader_app.h"

int main(int argc, char** argv) {
    CSnapreaderApp app;
    return app.InitInstance(std::vector<std::string>(argv + 1, argv + argc));
}
