#include "support/glavna/zadrzavanje.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include "platform/proc_file.h"
#include "platform/process_list.h"

namespace glavna_test {
namespace {

// The text at addr in the process's memory, up to its first NUL.
std::string Tekst(pid_t pid, unsigned long long adresa) {
    const int memorija = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memorija < 0) return {};
    char tekst[4096] = {};
    const ssize_t n = ::pread(memorija, tekst, sizeof tekst - 1, static_cast<off_t>(adresa));
    ::close(memorija);
    return n > 0 ? std::string(tekst) : std::string();
}

// The system call the process is entering; none at any other stop.
std::optional<__ptrace_syscall_info> Ulaz(pid_t pid) {
    __ptrace_syscall_info poziv{};
    if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof poziv, &poziv) <= 0 || poziv.op != PTRACE_SYSCALL_INFO_ENTRY)
        return std::nullopt;
    return poziv;
}

// The link a readlink or readlinkat is about to read; empty for any other call.
std::string CitaLink(pid_t pid, const __ptrace_syscall_info& poziv) {
#ifdef SYS_readlink
    if (poziv.entry.nr == SYS_readlink) return Tekst(pid, poziv.entry.args[0]);
#endif
    if (poziv.entry.nr == SYS_readlinkat) return Tekst(pid, poziv.entry.args[1]);
    return {};
}

// The path a call that takes one is about to use; empty for any other call.
std::string Putanja(pid_t pid, const __ptrace_syscall_info& poziv) {
    switch (poziv.entry.nr) {
#ifdef SYS_open
        case SYS_open:
        case SYS_stat:
        case SYS_lstat:
        case SYS_access:
        case SYS_readlink:
#endif
        case SYS_execve:
        case SYS_chdir:
            return Tekst(pid, poziv.entry.args[0]);
        case SYS_openat:
        case SYS_openat2:
        case SYS_newfstatat:
        case SYS_statx:
        case SYS_faccessat:
        case SYS_faccessat2:
        case SYS_readlinkat:
        case SYS_execveat:
            return Tekst(pid, poziv.entry.args[1]);
        default:
            return {};
    }
}

bool ImaIme(const std::string& putanja, const std::string& ime) {
    std::size_t pocetak = 0;
    while (pocetak <= putanja.size()) {
        const std::size_t kraj = std::min(putanja.find('/', pocetak), putanja.size());
        if (putanja.compare(pocetak, kraj - pocetak, ime) == 0) return true;
        pocetak = kraj + 1;
    }
    return false;
}

// Traces the process from its stop until the call that trazeni picks, and holds it at
// that call's entry, or with posle just after it returned.
bool Zadrzi(pid_t pid, const std::function<bool(const __ptrace_syscall_info&)>& trazeni, bool posle,
            std::chrono::milliseconds rok) {
    if (::ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC) != 0) return false;
    ::kill(pid, SIGCONT);
    const auto kraj = std::chrono::steady_clock::now() + rok;
    bool nadjen = false;
    while (std::chrono::steady_clock::now() < kraj) {
        int stanje = 0;
        const pid_t stao = ::waitpid(pid, &stanje, __WALL | WNOHANG);
        if (stao == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (stao != pid || !WIFSTOPPED(stanje)) return false;
        const int signal = WSTOPSIG(stanje);
        int predaj = 0;
        if (signal == (SIGTRAP | 0x80)) {
            const std::optional<__ptrace_syscall_info> ulaz = Ulaz(pid);
            if (nadjen && !ulaz) return true;
            if (ulaz && !nadjen && trazeni(*ulaz)) {
                if (!posle) return true;
                nadjen = true;
            }
        } else if ((stanje >> 16) == 0 && signal != SIGSTOP && signal != SIGTRAP) {
            predaj = signal;  // a signal on its way to the process: it gets it
        }
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, predaj);
    }
    Pusti(pid);
    return false;
}

}  // namespace

bool ZadrziPreCitanjaLinka(pid_t pid, const std::string& link, std::chrono::milliseconds rok) {
    return Zadrzi(pid, [&](const __ptrace_syscall_info& poziv) { return CitaLink(pid, poziv) == link; }, false, rok);
}

bool ZadrziPoslePutanjeSaImenom(pid_t pid, const std::string& ime, std::chrono::milliseconds rok) {
    return Zadrzi(pid, [&](const __ptrace_syscall_info& poziv) { return ImaIme(Putanja(pid, poziv), ime); }, true, rok);
}

void Pusti(pid_t pid) {
    // Detaching needs a stop; one that already runs is stopped first.
    if (::ptrace(PTRACE_DETACH, pid, nullptr, 0) == 0) return;
    ::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr);
    int stanje = 0;
    ::waitpid(pid, &stanje, __WALL);
    ::ptrace(PTRACE_DETACH, pid, nullptr, 0);
}

pid_t ZaustavljeniProces(const std::string& oznaka, std::chrono::milliseconds rok) {
    const auto kraj = std::chrono::steady_clock::now() + rok;
    do {
        for (const auto& proces : platform::ListProcesses()) {
            const std::string folder = "/proc/" + std::to_string(proces.pid);
            if (platform::ReadProcFile(folder + "/cmdline").find(oznaka) == std::string::npos) continue;
            const std::string stat = platform::ReadProcFile(folder + "/stat");
            const std::size_t zagrada = stat.rfind(')');
            if (zagrada != std::string::npos && zagrada + 2 < stat.size() && stat[zagrada + 2] == 'T') return proces.pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < kraj);
    return -1;
}

}  // namespace glavna_test
