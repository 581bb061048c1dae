// The central synchronisation service fake as a program:
//   fake-central-service [--port N] [--state FILE] [--script FILE]
//                        [--reply "PATH STATUS [delay=MS] [bom] [BODY]"]...
// The state file fills its tables (state_file.h), the script and --reply lines set raw
// replies (reply_script.h). It prints the address it listens on, then one line per
// request, until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>

#include "fakes/central_service.h"
#include "fakes/reply_script.h"
#include "fakes/state_file.h"

namespace {

int Usage() {
    std::cerr << "usage: fake-central-service [--port N] [--state FILE] [--script FILE]"
                 " [--reply \"PATH STATUS [delay=MS] [bom] [BODY]\"]...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Block the stop signals before any thread starts, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The request lines are printed on the service's threads until it stops, so their lock
    // must outlive the service.
    std::mutex outputMutex;
    fakes::CentralService service;
    int port = 0;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string option = argv[i];
            if (i + 1 >= argc) return Usage();
            const std::string value = argv[++i];
            if (option == "--port") {
                port = std::stoi(value);
            } else if (option == "--state") {
                std::ifstream state(value, std::ios::binary);
                if (!state) throw std::runtime_error("cannot read " + value);
                fakes::LoadState(service.State(), std::string(std::istreambuf_iterator<char>(state), {}));
            } else if (option == "--script") {
                std::ifstream script(value);
                if (!script) throw std::runtime_error("cannot read " + value);
                for (auto& [path, reply] : fakes::ParseReplyScript(script))
                    service.SetReply(path, std::move(reply));
            } else if (option == "--reply") {
                auto [path, reply] = fakes::ParseReplyLine(value);
                service.SetReply(path, std::move(reply));
            } else {
                return Usage();
            }
        }
        service.OnRequest([&outputMutex](const fakes::RecordedRequest& request) {
            std::lock_guard lock(outputMutex);
            std::cout << "POST " << request.path << " " << request.body << std::endl;
        });
        service.Start(port);
    } catch (const std::exception& e) {
        std::cerr << "fake-central-service: " << e.what() << "\n";
        return 2;
    }
    std::cout << "listening on " << service.BaseAddress() << std::endl;

    int received = 0;
    sigwait(&stopSignals, &received);
    service.Stop();
    return 0;
}
