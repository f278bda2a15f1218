// Writes snapreader's stand-in pictures below a program directory:
//   snapreader_pictures <program dir>
#include <cstdio>

#include "standin_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: snapreader_pictures <program dir>\n");
        return 2;
    }
    return snapreader::WriteStandInPictures(argv[1]) ? 0 : 1;
}
