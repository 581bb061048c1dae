#pragma once
// A shop installation for the data modules' tests: a temporary root that is the current
// folder (confQV.json naming the "baza2006" and "sinhro" entries, log level Debug, and
// debug.txt when asked for), dbxconnections.ini filled from the sample for fresh local,
// replication and central databases, the log folder, and root/bin/pKolvira as the
// program whose name the central log file takes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/connection.h"
#include "support/fixture_db.h"

namespace test_moduli {

struct LogLinija {
    std::string nivo;   // "Debug", "Info" or "Critical"
    std::string tekst;
};

class Okolina {
public:
    Okolina();
    ~Okolina();
    Okolina(const Okolina&) = delete;
    Okolina& operator=(const Okolina&) = delete;

    const test_support::FixtureDatabase& Lokalna() const { return *lokalna_; }
    const test_support::FixtureDatabase& Sinhro() const { return *sinhro_; }
    const test_support::FixtureDatabase& Centralna() const { return *centralna_; }
    const std::string& Koren() const { return koren_; }

    // Replaces the Database value of an entry of dbxconnections.ini.
    void PostaviDbx(const std::string& naziv, const std::string& database) const;
    // A Database value that names the database on a loopback port where no server listens.
    static std::string Nedostupna(const test_support::FixtureDatabase& baza);
    // The Database value that the sample gives the fixture database.
    static std::string Dostupna(const test_support::FixtureDatabase& baza);

    void DebugMarker(bool postoji) const;
    // confQV.json as the constructor writes it, with the central service's address in
    // "udaljeno" ("sinhroApi" and "sinhroApiPort").
    void PostaviServis(const std::string& host, const std::string& port) const;

    // The lines of today's central log so far, and a mark to read only what follows.
    std::vector<LogLinija> Log() const;
    std::vector<LogLinija> LogOd(std::size_t oznaka) const;
    std::size_t Oznaka() const { return Log().size(); }

    // A connection of its own to the database, as an administrator.
    static std::unique_ptr<db::Connection> NovaKonekcija(const test_support::FixtureDatabase& baza);
    // Ends an attachment from a connection of its own, as an administrator would.
    static void PrekiniAttachment(const test_support::FixtureDatabase& baza, std::int64_t id);
    // The first column of the first row of a query, read through isql.
    static std::string Vrednost(const test_support::FixtureDatabase& baza, const std::string& upit);

private:
    std::string koren_;
    std::string staraFascikla_;
    std::unique_ptr<test_support::FixtureDatabase> lokalna_;
    std::unique_ptr<test_support::FixtureDatabase> sinhro_;
    std::unique_ptr<test_support::FixtureDatabase> centralna_;
};

// Texts of the lines, in order.
std::vector<std::string> Tekstovi(const std::vector<LogLinija>& linije);

}  // namespace test_moduli
