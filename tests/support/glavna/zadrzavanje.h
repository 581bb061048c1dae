#pragma once
// Holds a process at a chosen system call, as a run that lingers there would, so that a
// test can change the world meanwhile: a pid given to another process, a folder swapped,
// a link turned elsewhere. The process waits stopped by SIGSTOP for it (as a shell's
// `kill -STOP $$` before the exec of what is held), is traced until it reaches that call,
// and is held there until Pusti.
#include <sys/types.h>

#include <chrono>
#include <string>

namespace glavna_test {

// True once the process is held at its first read of the link; false when it ended or
// the limit passed first (it is then let go).
bool ZadrziPreCitanjaLinka(pid_t pid, const std::string& link, std::chrono::milliseconds rok);

// True once the process is held just after its first system call that takes a path with
// ime as one of its names (an open, a look at a file's state or rights, a link's read,
// an exec, a change of folder) has returned; false as above.
bool ZadrziPoslePutanjeSaImenom(pid_t pid, const std::string& ime, std::chrono::milliseconds rok);

// Lets the held process go on, untraced.
void Pusti(pid_t pid);

// The pid of a stopped process whose command line holds the mark; -1 when none within
// the limit.
pid_t ZaustavljeniProces(const std::string& oznaka, std::chrono::milliseconds rok);

}  // namespace glavna_test
