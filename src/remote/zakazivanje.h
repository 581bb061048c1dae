#pragma once
// A scheduled update: the update program started once at a local time, with the same
// arguments and working folder as an immediate start, by a named one-shot systemd user
// timer "PelorinUpdate" (a service and a timer unit), or by an `at` job where that
// timer would not fire. Either survives this program's exit, and a new schedule replaces
// the old one. The pure parts (reading the time, the unit texts) are here with the
// scheduling itself.
#include <optional>
#include <string>
#include <vector>

#include "platform/date_time.h"
#include "services/helper.h"
#include "services/logger.h"

// "dd/mm/yyyy hh:nn:ss" whatever the regional settings. Nothing for any other form or
// a date that does not exist.
std::optional<platform::DateTime> ProcitajVremeUpdejta(const std::string& tekst);
// The text of a time that cannot be read, as the platform's conversion reports it.
std::string NeispravnoVreme(const std::string& tekst);
// The text of a time that has passed: no scheduler would start the update then.
std::string VremeJeProslo(const std::string& tekst);

struct PokretanjeUpdejta {
    std::string program;                 // full path
    std::vector<std::string> argumenti;  // "--" + base folder
    std::string folder;                  // working folder
};

// The unit files. Throws platform::Exception for a value that a unit file cannot hold
// (a control character).
std::string ServisnaJedinica(const PokretanjeUpdejta& pokretanje);
std::string TajmerJedinica(const platform::DateTime& vreme);
// One argument of ExecStart=: in double quotes, with "\", "\"", "%" and "$" escaped.
std::string ArgumentJedinice(const std::string& vrednost);

// The `at` job: a shell script that changes into the folder and starts the program,
// every value in single quotes.
std::string SkriptaZaAt(const PokretanjeUpdejta& pokretanje);

// The scheduler that will start the update program at its hour. A user systemd timer
// fires only while the user's manager runs, which after a logout or a reboot is so only
// with lingering on; an `at` job runs only while atd runs. What the check looks at (the
// lingering folder, atd's process-id file) are places of platform/places.h.
struct PlanerUpdejta {
    enum class Vrsta { Systemd, At, Nijedan };
    Vrsta vrsta = Vrsta::Nijedan;
    std::string at;       // the `at` program, for Vrsta::At
    std::string neuspeh;  // for Vrsta::Nijedan: the failure text, naming what is missing
};
PlanerUpdejta IzaberiPlaner();

// Schedules the start and returns the outcome: failure texts begin with "Greska pri
// zakazivanju updejta: "; the chosen way, and every failure, is logged. A tool that
// does not answer within its limit is ended; a failed schedule leaves no timer or job
// of its own behind, and the `at` way leaves the job of an earlier schedule. A time that
// has passed is a failure. stanje: a private folder where the `at` way remembers its job.
TRezultat<bool> ZakaziUpdate(const platform::DateTime& vreme, const PokretanjeUpdejta& pokretanje,
                             const std::string& stanje, const TLogger& logger);
