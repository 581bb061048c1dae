#pragma once
// What the main window shows and what the status report sends, as one value. The
// controller changes it on the main thread under its lock; the window draws it and
// other threads read a copy, so nobody ever sees a half-written text.
#include <array>
#include <optional>
#include <string>

#include "platform/date_time.h"

// The nine status values of the status refresh.
struct StatusneVrednosti {
    std::string BrojDana;
    std::string BrojRacuna;
    std::string ZadnjiNepreneti;
    std::string BrojVeresijeNeposlat;
    std::string BrojVeresijeGreska;
    int BrojProblematicnihRacuna = 0;
    int RazlikaTransakcija = 0;
    int VelicinaBaze = 0;
    int BrojAttachmenta = 0;
};

// The window's controls. Index of the job buttons and labels: the operation code
// (0 replication, 1 individual receipts, 2 daily sales, 3 credit sales).
struct StanjeForme {
    static constexpr const char* kNaslov = "Kolvira";

    std::string lblSinhro, lblRacuni, lblPazar, lblVeresije;
    std::array<bool, 4> dugmeOmoguceno{true, true, true, true};  // btnSinhro, bntNovcano, btnProdaja, btnVeresija
    std::array<bool, 4> dugmePodebljano{};
    std::string bxSinhroNatpis = "Zaustavi";
    unsigned bxSinhroBoja = 0;  // 0x00BBGGRR as the shop's colour numbers are written; 0 = default look
    bool bxSinhroOmogucen = false;
    std::string panel2 = "Slanje pazara";
    int napredakPozicija = 0;
    int napredakMax = 100;
    bool prozorVidljiv = false;  // the window is created minimised and goes to the tray
    bool ikonaVidljiva = false;

    StatusneVrednosti status;
    std::optional<platform::DateTime> lastStatus;
};

// Colours of the loop switch: red 255 green 200 blue 200 while the loop runs, red 202
// green 240 blue 164 while it is off.
constexpr unsigned kBojaZaustavi = 13158655;
constexpr unsigned kBojaPokreni = 10809546;
