// The status refresh: the four state labels and the nine status values.
#include <string>

#include "glavna/glavna_forma.h"

namespace {

// A missing key gives empty text, and the const map is never added to.
std::string Vrednost(const std::map<std::string, std::string>& mapa, const std::string& kljuc) {
    const auto it = mapa.find(kljuc);
    return it == mapa.end() ? std::string() : it->second;
}

}  // namespace

// Every error ends the refresh without a trace; what was written before it stays.
void TGlavnaForma::Status() {
    // Writes only the status values, under the same lock as the form state, from the calling
    // thread; the label texts instead go through NaGlavnoj and Promeni.
    const auto upisi = [&](const std::function<void(StatusneVrednosti&)>& promena) {
        const std::lock_guard<std::mutex> lock(stanjeMutex_);
        promena(stanje_.status);
    };
    try {
        // Marks the first button bold while moduli_.Stanje() runs. If that call throws, the reset
        // below is skipped and the bold stays.
        NaGlavnoj([&] {
            Promeni([](StanjeForme& s) {
                s.dugmePodebljano[0] = true;
                s.panel2 = "Provera stanja";
            });
        });
        const auto mapa = moduli_.Stanje();
        NaGlavnoj([&] { Promeni([](StanjeForme& s) { s.dugmePodebljano[0] = false; }); });
        // For example, with no "greska" key, za_prebacivanje 5, id_baze 3, id_max 40 and MaxSinhro
        // 50 give "Za prebacivanje: 5 id: 3 max: 40 / 50"; any missing key shows as empty text.
        const std::string sinhro =
            mapa.count("greska") ? Vrednost(mapa, "greska")
                                 : "Za prebacivanje: " + Vrednost(mapa, "za_prebacivanje") + " id: " +
                                       Vrednost(mapa, "id_baze") + " max: " + Vrednost(mapa, "id_max") + " / " +
                                       Vrednost(mapa, "MaxSinhro");
        NaGlavnoj([&] { Promeni([&](StanjeForme& s) { s.lblSinhro = sinhro; }); });

        // An empty result leaves both the label and the status value as they were before.
        if (const auto dana = moduli_.BrojDanaZaSlanje()) {
            const std::string broj = std::to_string(*dana);
            upisi([&](StatusneVrednosti& v) { v.BrojDana = broj; });
            NaGlavnoj([&] { Promeni([&](StanjeForme& s) { s.lblPazar = "Dana za slanje: " + broj; }); });
        }
        if (const auto neprenetih = moduli_.BrojNeprenetih()) {
            const std::string broj = std::to_string(neprenetih->first);
            const std::string datum = platform::FormatDateTime("mm/dd/yyyy", neprenetih->second);
            upisi([&](StatusneVrednosti& v) { v.BrojRacuna = broj; });
            NaGlavnoj([&] { Promeni([&](StanjeForme& s) { s.lblRacuni = "Broj neprenetih: " + broj; }); });
            upisi([&](StatusneVrednosti& v) { v.ZadnjiNepreneti = datum; });
        }
        if (const auto veresija = moduli_.BrojVeresije()) {
            const std::string neposlate = std::to_string(veresija->first);
            const std::string greske = std::to_string(veresija->second);
            upisi([&](StatusneVrednosti& v) {
                v.BrojVeresijeNeposlat = neposlate;
                v.BrojVeresijeGreska = greske;
            });
            NaGlavnoj([&] {
                Promeni([&](StanjeForme& s) {
                    s.lblVeresije = "Neposlate: " + neposlate + " Neposlate sa greskom: " + greske;
                });
            });
        }
        // These two reads return values directly and are always written; if either throws, only
        // what came earlier stays.
        const int problematicni = moduli_.BrojProblematicnihRacuna();
        upisi([&](StatusneVrednosti& v) { v.BrojProblematicnihRacuna = problematicni; });
        int razlika = 0, velicina = 0, attachmenti = 0;
        moduli_.CitajStatistikuBaze(razlika, velicina, attachmenti);
        upisi([&](StatusneVrednosti& v) {
            v.RazlikaTransakcija = razlika;
            v.VelicinaBaze = velicina;
            v.BrojAttachmenta = attachmenti;
        });
    } catch (...) {
    }
}
