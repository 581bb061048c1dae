#pragma once
// Holds a process where it is about to read a given link (readlink), as a run that
// lingers there would, so that a test can change the world meanwhile: a pid given to
// another process, a folder swapped. The process waits stopped by SIGSTOP for it (as a
// shell's `kill -STOP $$` before the exec of what is held), is traced until it reaches
// that read, and is held there until Pusti.
#include <sys/types.h>

#include <chrono>
#include <string>

namespace glavna_test {

// True once the process is held at its first read of the link; false when it ended or
// the limit passed first (it is then let go).
bool ZadrziPreCitanjaLinka(pid_t pid, const std::string& link, std::chrono::milliseconds rok);

// Lets the held process go on, untraced.
void Pusti(pid_t pid);

// The pid of a stopped process whose command line holds the mark; -1 when none within
// the limit.
pid_t ZaustavljeniProces(const std::string& oznaka, std::chrono::milliseconds rok);

}  // namespace glavna_test
