#include <string>
#include <vector>

#include "linkkeeper/linkkeeper_app.h"

int main(int argc, char** argv) {
    CLinkkeeperApp app;
    return app.Run(std::vector<std::string>(argv + 1, argv + argc));
}
