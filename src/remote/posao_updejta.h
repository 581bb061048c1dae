#pragma once
// The folder of one update below the update folder, "posao-<time>-<random>": the copy
// of the update program ("program") and, for a scheduled one, the job's script and, for
// `at`, the job's number. An update started at once has no token. The job starts the
// copy only by taking the folder's token, renaming "zakazan" to "pokrenut". A schedule
// is accepted by putting the token in place and cancelled by removing it. Each is one
// step on one name, so a job and a newer schedule never both win the token: a job whose
// token is gone never starts, and a job that took it is never cancelled. Nothing here
// asks more of the file system than creating, renaming and removing a file.
#include <string>

enum class StanjePosla {
    Nepotvrden,  // started at once; or being staged, refused, left by a stop before its acceptance, or whose job came too late
    Zakazan,     // accepted; its job has not started
    Pokrenut,    // its job took the token and started the copy
};

// A new private folder for one update, by a name no earlier one had. Throws
// platform::FileError.
std::string NapraviFolderPosla(const std::string& koren);
bool JeFolderPosla(const std::string& ime);
// What follows "posao-": names the job's units.
std::string OznakaPosla(const std::string& posao);
StanjePosla Stanje(const std::string& posao);

// Puts the token in place. Throws platform::FileError.
void PotvrdiPosao(const std::string& posao);
// Removes the token: true when the job can no longer start, false when it had taken the
// token already (or there was none). Throws platform::FileError when it cannot be removed.
bool OtkaziPosao(const std::string& posao);
