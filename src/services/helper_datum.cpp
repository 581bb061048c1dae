// Today's date, the free disk space and a file's size.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>

#include "platform/date_time.h"
#include "services/helper.h"

namespace {

constexpr std::uint64_t kGigabajt = 1073741824;

}  // namespace

std::string THelper::DanasnjiDatum() {
    // The pattern carries its own separators, so no shared format record is touched.
    return platform::FormatDateTime("dd-mm-yyyy", platform::DateTime::Now());
}

TRezultat<double> THelper::SlobodanProstor() {
    struct statvfs prostor {};
    if (statvfs(".", &prostor) != 0) {
        return std::make_unique<TRezultatOperacije<double>>(false, 0.0, "Greska pri citanju slobodnog prostora");
    }
    // The space available to this user, as whole gigabytes.
    const std::uint64_t bajtova = static_cast<std::uint64_t>(prostor.f_bavail) * prostor.f_frsize;
    return std::make_unique<TRezultatOperacije<double>>(true, static_cast<double>(bajtova / kGigabajt), "");
}

TRezultat<double> THelper::VelicinaFajla(std::string putanja) {
    struct stat status {};
    if (stat(putanja.c_str(), &status) != 0) {
        return std::make_unique<TRezultatOperacije<double>>(false, 0.0, "Greska pri citanju velicine fajla");
    }
    return std::make_unique<TRezultatOperacije<double>>(
        true, static_cast<double>(status.st_size) / static_cast<double>(kGigabajt), "");
}
