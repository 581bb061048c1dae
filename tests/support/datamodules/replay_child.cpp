// A process of its own that runs the replication as the program does, for a test to
// kill in the middle of a batch. It takes its installation from the current folder and
// the environment it inherits; the argument is the number of runs. Exit status 0 when
// every run succeeded.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "datamodules/provera_baze/dm_provera_baze.h"
#include "platform/exception.h"
#include "support/datamodules/moduli.h"

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1;
    int status = 0;
    try {
        test_moduli::NapraviGlobalneModule(VlasnikModula::Aplikacija);
        for (int run = 0; run < runs && status == 0; ++run)
            if (!DM_PROVERA_BAZE->NovaSinhro(nullptr)) status = 1;
    } catch (const platform::Exception& e) {
        std::fprintf(stderr, "replay child: %s\n", e.Message().c_str());
        status = 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "replay child: %s\n", e.what());
        status = 2;
    }
    test_moduli::UkloniGlobalneModule();
    return status;
}
