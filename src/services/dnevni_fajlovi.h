#pragma once
// The daily log files, kept open for appending between lines so that a line costs one
// write. Used only under the process-wide write lock.
#include <ctime>
#include <map>
#include <string>

class DnevniFajlovi {
public:
    DnevniFajlovi() = default;
    DnevniFajlovi(const DnevniFajlovi&) = delete;
    DnevniFajlovi& operator=(const DnevniFajlovi&) = delete;

    // Appends what is left of the line from `upisano` on, so a retry after a partial
    // write never repeats what already reached the file. Creates the folder (0755) and
    // the file (0644) when missing, and sets `napravljen` when this call created it.
    // False when the line is not whole.
    bool Dodaj(const std::string& folder, const std::string& putanja, const std::string& linija, std::size_t& upisano,
               bool& napravljen);

    // The prefix "date - time - " of a line written at `sekunda`, and the date of the
    // daily file names, formatted once per second. At each new second the files of
    // past days and those deleted, renamed or replaced meanwhile are closed, to be
    // opened (created) afresh.
    struct Vreme {
        std::string prefiks;
        std::string danas;  // "dd-mm-yyyy"
    };
    const Vreme& VremeZa(std::time_t sekunda);

private:
    using Otvoreni = std::map<std::string, int>;  // path -> descriptor
    Otvoreni::iterator Zatvori(Otvoreni::iterator it);

    Otvoreni otvoreni_;
    std::time_t sekunda_ = -1;
    Vreme vreme_;
};
