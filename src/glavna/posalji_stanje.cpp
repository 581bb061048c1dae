// The status report for the broker: seventeen texts from the window's last status
// refresh, its flags and the replication module's last status write, published as a
// "stanjeSinhro" message. It runs on the bridge's delivery thread and reads only the
// snapshot that the main thread publishes under the state lock.
#include <string>

#include "glavna/glavna_forma.h"
#include "paketi/zec/drelmo_zec.h"
#include "paketi/zec/zec.h"

void TGlavnaForma::PosaljiStanje() {
    if (!moduli_.ZecPokrenut()) return;
    const StanjeForme snimak = Snimak();
    if (!snimak.lastStatus) return;
    const auto [vremeUpisa, upisUspesan] = moduli_.ZadnjiUpisStanja();
    const StatusneVrednosti& v = snimak.status;
    TMapaZaglavlja stanje;
    stanje["API"] = apiOk_ ? "OK" : "NE";
    stanje["Automatska"] = autoRunning_ ? "OK" : "NE";
    stanje["StanjeSinhro"] = snimak.lblSinhro;
    stanje["VremeSinhro"] = platform::FormatDateTime("mm/dd/yyyy hh:nn:ss", vremeUpisa);
    stanje["SinhroUspeh"] = upisUspesan ? "DA" : "NE";
    stanje["StanjePazar"] = snimak.lblPazar;
    stanje["BrojDana"] = v.BrojDana;
    stanje["StanjeRacuni"] = snimak.lblRacuni;
    stanje["BrojRacuna"] = v.BrojRacuna;
    stanje["ZadnjiNepreneti"] = v.ZadnjiNepreneti;
    stanje["StanjeVeresija"] = snimak.lblVeresije;
    stanje["BrojVeresijeNeposlat"] = v.BrojVeresijeNeposlat;
    stanje["BrojVeresijeGreska"] = v.BrojVeresijeGreska;
    stanje["BrojProblematicnihRacuna"] = std::to_string(v.BrojProblematicnihRacuna);
    stanje["RazlikaTransakcija"] = std::to_string(v.RazlikaTransakcija);
    stanje["VelicinaBaze"] = std::to_string(v.VelicinaBaze);
    stanje["BrojAttachmenta"] = std::to_string(v.BrojAttachmenta);
    TZec::PosaljiStanjeSinhro(stanje, NaRezultatuSlanja);
}
