#pragma once
// Firebird's command-line tools as the backup uses them: each gets the connection
// entry's account through its environment (ISC_USER, ISC_PASSWORD), never on its
// command line, runs without a shell and is ended and reaped when it outlives its
// limit (rokovi_alata.h).
#include <string>

#include "services/fb_baza.h"
#include "services/helper.h"
#include "services/logger.h"

// The database file copied to cilj between an nbackup lock and unlock (nbackup needs
// the file's local path). nazivArhive becomes nazivKopije once the lock holds. After a
// lock attempt the unlock always runs, so a lock that came late, or a copy that
// failed, never leaves the database locked.
TRezultat<bool> KopijaPodBravom(const TFBBaza& baza, const std::string& putanja, const std::string& cilj,
                                std::string& nazivArhive, const std::string& nazivKopije, const TLogger& logger);

// gbak's backup of the database, read through the server, into cilj.
TRezultat<bool> GbakBekap(const TFBBaza& baza, const std::string& cilj, const TLogger& logger);
