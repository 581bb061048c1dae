/*
 * Writes error dumps into the central log. Each public function runs inside BezIzuzetka, rotates
 * the log when it has grown past the dump's size limit, and writes a framed block through Loguj at
 * level 3. Some dumps also add a debug line. The worker's name comes from the dataset registered
 * with PostaviSlogRadnika, and the owning module's name from the module registry.
 */
#include "services/logovanje_gresaka.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>

#include "platform/date_time.h"
#include "services/logging.h"
#include "services/moduli_aplikacije.h"
#include "services/procesne_vrednosti.h"

namespace {

// Limits in bytes: a 1500-byte log is moved aside before a service dump but kept before a dataset
// dump.
constexpr off_t kGranicaSeta = 900000;
constexpr off_t kGranicaServisa = 1200;

// Read without a lock by the dumps of any thread, as the module sets it once.
std::atomic<db::DataSet*> slogRadnika{nullptr};

// The test is strictly greater: a file exactly at the limit stays in place.
void Rotiraj(off_t granica) {
    const std::string log = LogFajl();
    struct stat st;
    // rename replaces an older backup in the same step; a failure is of no consequence.
    if (stat(log.c_str(), &st) == 0 && st.st_size > granica) std::rename(log.c_str(), LogFajlBackup().c_str());
}

// Level 3 is the highest level the worker can require, so dump lines pass any configured minimum.
void Linija(const std::string& tekst) { Loguj(tekst, 3); }

// Gives "" when no dataset is registered, when it is inactive or empty, when it lacks a RADNIK
// field, or when reading it throws.
std::string ImeRadnika() {
    try {
        db::DataSet* cdsR = slogRadnika.load();
        if (!cdsR || !cdsR->Active() || cdsR->IsEmpty()) return "";
        const auto polje = cdsR->FindField("RADNIK");
        return polje ? polje->AsString() : "";
    } catch (...) {
        return "";
    }
}

std::string Sada() { return platform::DateTimeToStr(platform::DateTime::Now()); }

// Fields A=1 and B=x give "A = 1 ; B = x ; ", with a trailing separator. When Fields(i) itself
// throws, the name is empty as well, giving " =  ; ".
std::string LinijaPolja(db::DataSet& dataSet) {
    std::string linija;
    for (std::size_t i = 0; i < dataSet.FieldCount(); ++i) {
        std::string ime;
        std::string vrednost;
        try {
            const db::Field polje = dataSet.Fields(i);
            ime = polje.FieldName();
            vrednost = polje.AsString();
        } catch (...) {
            // A value that cannot be read is written as empty text.
        }
        linija += ime + " = " + vrednost + " ; ";
    }
    return linija;
}

// The shared frame: rotation, "-pocetak-", heading, third line, fields, "-kraj-".
void Ispisi(off_t granica, const std::string& naslov, const std::string& treca, db::DataSet* dataSet) {
    Rotiraj(granica);
    Linija("-pocetak-");
    Linija(naslov);
    Linija(treca);
    // Field values appear only for an active dataset; service dumps pass nullptr and get none.
    if (dataSet && dataSet->Active()) Linija(LinijaPolja(*dataSet));
    Linija("-kraj-");
}

// A dump must not fail the error handler that calls it.
template <typename Telo>
void BezIzuzetka(Telo telo) {
    try {
        telo();
    } catch (...) {
        std::fputs("error dump not written\n", stderr);
    }
}

}  // namespace

void PostaviSlogRadnika(db::DataSet* cdsR) { slogRadnika = cdsR; }

void LogujGreskuObjekta(db::DataSet& dataSet, const platform::Exception& greska, const std::string& naslov) {
    BezIzuzetka([&] {
        Ispisi(
            kGranicaSeta, naslov,
            Sada() + " - DataSet: " + dataSet.Name() + " -Radnik: " + ImeRadnika() + " - Greska: " + greska.Message(),
            &dataSet);
        UpisiDebugLog("Greska: " + greska.Message());
    });
}

void LogujGreskuDataSeta(db::DataSet& dataSet, const platform::Exception& greska, db::UpdateKind,
                         const std::string& naslov) {
    BezIzuzetka([&] {
        Ispisi(
            kGranicaSeta, naslov,
            Sada() + " - DataSet: " + dataSet.Name() + " -Servis: " + NazivServisa() + " - Greska: " + greska.Message(),
            &dataSet);
    });
}

void LogujGreskuRadnika(db::DataSet& dataSet, const platform::Exception& greska, const std::string& naslov,
                        int zastavica) {
    BezIzuzetka([&] {
        // VlasnikSeta's name is joined to the time with no separator, and adds nothing for an
        // unregistered dataset.
        Ispisi(kGranicaSeta, naslov,
               VlasnikSeta(dataSet) + Sada() + " - DataSet: " + dataSet.Name() + " -Radnik: " + ImeRadnika() +
                   " - Greska: " + greska.Message(),
               &dataSet);
        if (zastavica == 1) UpisiDebugLog("Greska: " + greska.Message());
    });
}

void LogujGreskuServisa(const platform::Exception& greska, const std::string& naslov) {
    BezIzuzetka([&] {
        Ispisi(kGranicaServisa, naslov, Sada() + " -Radnik: srv - Greska: " + greska.Message(), nullptr);
        UpisiDebugLog("Greska: " + greska.Message());
    });
}
