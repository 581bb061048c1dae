#include "services/dnevni_fajlovi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "platform/date_time.h"
#include "platform/folders.h"

namespace {

// More base names than the system ever uses; past it the files are opened afresh.
constexpr std::size_t kNajviseOtvorenih = 16;

int Otvori(const std::string& folder, const std::string& putanja, bool& napravljen) {
    platform::CreateFolders(folder);
    const int fd = open(putanja.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
        napravljen = true;
        return fd;
    }
    return errno == EEXIST ? open(putanja.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
}

// Whether the path still names the open file: not deleted, renamed or replaced.
bool PutanjaJeOtvoreni(const std::string& putanja, int fd) {
    struct stat otvoren {};
    struct stat naPutanji {};
    return fstat(fd, &otvoren) == 0 && stat(putanja.c_str(), &naPutanji) == 0 && otvoren.st_dev == naPutanji.st_dev &&
           otvoren.st_ino == naPutanji.st_ino;
}

}  // namespace

bool DnevniFajlovi::Dodaj(const std::string& folder, const std::string& putanja, const std::string& linija,
                          std::size_t& upisano, bool& napravljen) {
    auto it = otvoreni_.find(putanja);
    if (it == otvoreni_.end()) {
        if (otvoreni_.size() >= kNajviseOtvorenih) {
            while (!otvoreni_.empty()) Zatvori(otvoreni_.begin());
        }
        const int fd = Otvori(folder, putanja, napravljen);
        if (fd < 0) return false;
        it = otvoreni_.emplace(putanja, fd).first;
    }
    while (upisano < linija.size()) {
        const ssize_t n = write(it->second, linija.data() + upisano, linija.size() - upisano);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Zatvori(it);
            return false;
        }
        upisano += static_cast<std::size_t>(n);
    }
    return true;
}

const DnevniFajlovi::Vreme& DnevniFajlovi::VremeZa(std::time_t sekunda) {
    if (sekunda == sekunda_) return vreme_;
    std::tm lokalno{};
    localtime_r(&sekunda, &lokalno);
    // A leap second reads as the one before it.
    const auto sada = platform::DateTime::Encode({lokalno.tm_year + 1900, lokalno.tm_mon + 1, lokalno.tm_mday,
                                                  lokalno.tm_hour, lokalno.tm_min, std::min(lokalno.tm_sec, 59), 0});
    const std::string danas = platform::FormatDateTime("dd-mm-yyyy", sada);
    // A new day: yesterday's files are done with. A file deleted or renamed by hand is
    // let go too, so the next line goes to the path's file, created again if need be;
    // checking once a second keeps a line at one write.
    for (auto it = otvoreni_.begin(); it != otvoreni_.end();) {
        const bool pusten = danas != vreme_.danas || !PutanjaJeOtvoreni(it->first, it->second);
        it = pusten ? Zatvori(it) : std::next(it);
    }
    vreme_.danas = danas;
    vreme_.prefiks =
        platform::DateToStr(sada) + " - " + platform::FormatDateTime(platform::LongTimeFormat(), sada) + " - ";
    sekunda_ = sekunda;
    return vreme_;
}

DnevniFajlovi::Otvoreni::iterator DnevniFajlovi::Zatvori(Otvoreni::iterator it) {
    close(it->second);
    return otvoreni_.erase(it);
}
