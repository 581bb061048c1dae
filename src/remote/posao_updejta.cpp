/*
 * Keeps an update's state as files in its folder. The folder name is made unique by the time plus
 * mkdtemp, and the state is read from which token file exists. The token is created with O_EXCL
 * and removed with unlink, each a single step on one name.
 */
#include "remote/posao_updejta.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/date_time.h"
#include "platform/exception.h"
#include "platform/private_folder.h"

namespace {

const char* const kPredmetak = "posao-";
const char* const kZakazan = "/zakazan";
const char* const kPokrenut = "/pokrenut";

// Reads errno when it throws, so it has to be called right after the failing call.
[[noreturn]] void Greska(const std::string& sta, const std::string& putanja) {
    throw platform::FileError(sta + " " + putanja + ": " + std::strerror(errno));
}

bool Postoji(const std::string& putanja) { return ::access(putanja.c_str(), F_OK) == 0; }

}  // namespace

std::string NapraviFolderPosla(const std::string& koren) {
    // The time keeps a name from coming back after its folder is gone, so that a job
    // left behind can never take the token of a later schedule.
    std::string sablon = koren + "/" + kPredmetak +
                         platform::FormatDateTime("yyyymmddhhnnsszzz", platform::DateTime::Now()) + "-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so sablon then holds the real folder name.
    if (::mkdtemp(sablon.data()) == nullptr) Greska("Ne mogu da napravim", sablon);
    platform::EnsurePrivateFolder(sablon);
    return sablon;
}

// rfind from position 0 tests only for a prefix; for example, "posao-x" matches and "xposao-" does
// not.
bool JeFolderPosla(const std::string& ime) { return ime.rfind(kPredmetak, 0) == 0; }

std::string OznakaPosla(const std::string& posao) {
    // Drops the six-byte prefix from the last path component, for example "/u/posao-T-abc" gives
    // "T-abc".
    return std::filesystem::path(posao).filename().string().substr(std::strlen(kPredmetak));
}

StanjePosla Stanje(const std::string& posao) {
    // zakazan is checked first. A folder with neither token counts as Nepotvrden.
    if (Postoji(posao + kZakazan)) return StanjePosla::Zakazan;
    return Postoji(posao + kPokrenut) ? StanjePosla::Pokrenut : StanjePosla::Nepotvrden;
}

void PotvrdiPosao(const std::string& posao) {
    const std::string zeton = posao + kZakazan;
    // With O_EXCL, a second confirmation of the same folder fails instead of succeeding again.
    const int fd = ::open(zeton.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::close(fd) != 0) Greska("Ne mogu da upisem", zeton);
}

bool OtkaziPosao(const std::string& posao) {
    const std::string zeton = posao + kZakazan;
    if (::unlink(zeton.c_str()) == 0) return true;
    // A missing token is not an error: either the job already renamed it or it was never placed.
    if (errno == ENOENT) return false;
    Greska("Ne mogu da obrisem", zeton);
}
