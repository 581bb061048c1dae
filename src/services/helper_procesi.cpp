// Starting a program and ending or counting running processes by executable name. The
// names come as the Windows installation knows its programs ("Pelorin.exe"); the
// processes are found by the names those programs have here.
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "platform/exception.h"
#include "platform/held_processes.h"
#include "platform/places.h"
#include "platform/process_list.h"
#include "platform/process_start.h"
#include "services/helper.h"
#include "services/putanje.h"

namespace {

TRezultat<bool> Ishod(bool uspeh) {
    return std::make_unique<TRezultatOperacije<bool>>(uspeh, uspeh, std::string());
}

}  // namespace

TRezultat<bool> THelper::PokreniProgram(std::string folder, std::string fajl) {
    try {
        const std::string putanja = SpojiPutanju(folder, fajl);
        if (!PostojiFajl(putanja)) return Ishod(false);
        platform::ProgramRun program;
        // Absolute, so that neither the working folder nor PATH changes which file runs.
        program.program = std::filesystem::absolute(putanja).string();
        program.folder = folder;
        return Ishod(platform::StartDetached(program).Started());
    } catch (...) {
        // The caller learns only whether the program started.
        return Ishod(false);
    }
}

TRezultat<bool> THelper::UgasiProces(std::string naziv) {
    try {
        return Ishod(platform::EndProcessByName(platform::ProcessName(naziv)));
    } catch (...) {
        return Ishod(false);
    }
}

TRezultat<int> THelper::BrojProcesa(std::string naziv, bool samoBroji) {
    try {
        naziv = platform::ProcessName(naziv);
        if (samoBroji) {
            return std::make_unique<TRezultatOperacije<int>>(true, platform::CountOwnProcesses(naziv), "");
        }
        // Every copy of this user's counts and is ended, this process last when the name
        // is its own; another user's process of the name is no copy, also for root.
        int broj = 0;
        bool ukljucujeSebe = false;
        for (const platform::HeldProcess& proces : platform::HoldProcesses(naziv)) {
            if (!proces.Own()) continue;
            ++broj;
            if (proces.handle.Pid() == getpid()) {
                ukljucujeSebe = true;
            } else {
                platform::EndProcess(proces.handle.Pid());
            }
        }
        if (ukljucujeSebe) kill(getpid(), SIGKILL);
        return std::make_unique<TRezultatOperacije<int>>(true, broj, "");
    } catch (const platform::Exception& e) {
        return std::make_unique<TRezultatOperacije<int>>(false, 0, e.Message());
    } catch (const std::exception& e) {
        return std::make_unique<TRezultatOperacije<int>>(false, 0, e.what());
    }
}
