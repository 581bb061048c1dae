// Program entry. Until the shell lands, the program only reports its version.
#include <cstdio>

#include "kolvira/version.h"

int main() {
    std::printf("pkolvira %s\n", KOLVIRA_VERSION);
    return 0;
}
