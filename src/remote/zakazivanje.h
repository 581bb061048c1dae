#pragma once
// A scheduled update: the update program started once at a local time, with the same
// arguments as an immediate start, from a copy in a folder of the schedule's own
// (remote/posao_updejta.h), by a one-shot systemd user timer "PelorinUpdate-<mark>" (a
// service and a timer unit), or by an `at` job where that timer would not fire. Either
// survives this program's exit. A new schedule replaces the old one only once it is
// accepted itself. The pure parts (reading the time, the unit texts, the job's script)
// are here with the scheduling itself.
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
// The text of a local time that the clock skips when it is put forward: a systemd timer
// set to it never fires.
std::string VremeNePostoji(const std::string& tekst);

struct PokretanjeUpdejta {
    std::string program;                 // full path
    std::vector<std::string> argumenti;  // "--" + base folder
    std::string folder;                  // working folder
};

// The job's script, which `at` and the systemd unit both run: in the schedule's folder
// it waits for the requested second (`at` starts a job at the start of its minute) and
// then while a program of the update folders (folderiUpdejta: another update's copy, or
// one an earlier version started in the work folder) runs, takes the folder's token
// (remote/posao_updejta.h) or ends, and then starts the update program. A job that would
// start more than ten minutes after its second (atd running what it missed while the
// computer was off, or another update program that ran on) removes the token instead and
// ends, as a timer that missed its hour never fires. The check and the start hold the
// start lock (brava, the file of remote/update_u_toku.h's lock; none when "" or it cannot
// be opened), let go only in the copy's folder, where the program's own check sees the
// job. Every value is in single quotes.
std::string SkriptaPosla(const std::string& posao, const platform::DateTime& vreme, const PokretanjeUpdejta& pokretanje,
                         const std::vector<std::string>& folderiUpdejta, const std::string& brava);

// The unit files of one schedule ("PelorinUpdate-" + its folder's mark): the service runs
// the job's script in the schedule's folder. Throws platform::Exception for a value that
// a unit file cannot hold (a control character).
std::string ServisnaJedinica(const std::string& skripta, const std::string& posao);
std::string TajmerJedinica(const platform::DateTime& vreme, const std::string& servis);
// One argument of ExecStart=: in double quotes, with "\", "\"", "%" and "$" escaped.
std::string ArgumentJedinice(const std::string& vrednost);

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

// Schedules the start of the copy staged in the schedule's folder posao and returns the
// outcome: failure texts begin with "Greska pri zakazivanju updejta: "; the chosen way,
// and every failure, is logged. A tool that does not answer within its limit is ended.
// The job is queued (or its timer started), recorded in the folder, and then accepted
// by the folder's token; a schedule that fails anywhere on the way, or whose time passes
// before it is accepted, has its job taken off again, and its job could never have
// started the copy. Earlier schedules are not touched.
TRezultat<bool> ZakaziUpdate(const platform::DateTime& vreme, const std::string& posao, const PokretanjeUpdejta& pokretanje,
                             const TLogger& logger);

// The folders of the update folder other than the one to keep: with otkazi, each
// accepted schedule is cancelled (the folders of the earlier layout with it); always, a
// schedule never accepted, one whose update program has ended, and the copy of an
// update started at once, is taken off its scheduler (where it has one) and removed. A folder that a process works in or runs a program from (an update program,
// this program restarted from there, a technician's shell) is not removed: a later
// request removes it once none does.
void PocistiZakazivanja(const std::string& koren, const std::string& zadrzi, bool otkazi, const TLogger& logger);
