#pragma once
// The shop's process-wide values. The main window sets them during start-up (GODINA
// also the local database module when it is created and the sales upload for each day
// it sends); the data modules, the jobs and the broker threads read them at any time,
// each read giving the value of that moment.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

// A text that one thread may replace while others read it.
class DeljeniTekst {
public:
    explicit DeljeniTekst(std::string pocetni) : tekst_(std::move(pocetni)) {}
    DeljeniTekst(const DeljeniTekst&) = delete;
    DeljeniTekst& operator=(const DeljeniTekst&) = delete;

    std::string Procitaj() const;
    void Postavi(std::string tekst);

private:
    mutable std::mutex brava_;
    std::string tekst_;
};

// The shop's warehouse code: 0 until start-up, -1 when the shop has none.
extern std::atomic<int> SIFRA_MAGACINA;
// The local database's id (SYSTEM_MP.IDBAZE, or the warehouse code when that is 0).
extern std::atomic<int> IDBAZE;
// The business year.
extern std::atomic<int> GODINA;
// 1 when the local database module's local and central connections name different
// databases (the old synchronisation may run), else 0.
extern std::atomic<int> StaraSinhronizacija;
// The exchange rate in ten-thousandths: 10000 is 1.
extern std::atomic<std::int64_t> Kurs;
// The start folder: the current folder at load, the base folder after start-up.
extern DeljeniTekst START_DIR;
// The warehouse text of the start-up's settings line: "-1" until start-up sets it.
extern DeljeniTekst TekstMagacina;
