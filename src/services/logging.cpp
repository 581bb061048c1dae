/*
 * Free functions built on TLogger: each call constructs a new logger, so every line goes through
 * the worker current at that moment. Failures are printed to stderr and not passed on.
 */
#include "services/logging.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/code_page.h"
#include "platform/date_time.h"
#include "services/logger.h"
#include "services/procesne_vrednosti.h"

void UpisiLog(const std::string& logFajl, const std::string& poruka, int, const std::string& dodatniTekst, int nivo) {
    try {
        const TLogger logger;
        logger.Zapisi(poruka, nivo, logFajl);
        if (!dodatniTekst.empty()) logger.Zapisi(platform::Utf8ToAnsi(dodatniTekst), nivo, logFajl);
    } catch (...) {
        // Logging never ends its caller's work; the line at least reaches the console.
        std::fprintf(stderr, "log line not written: %s\n", poruka.c_str());
    }
}

void Loguj(const std::string& poruka, int nivo) { UpisiLog(LogFajl(), poruka, 2, "", nivo); }

void UpisiDebugLog(const std::string& poruka) {
    try {
        struct stat st;
        // Debug lines are written only while DebugFajl() names an existing non-directory; an
        // absent file makes stat fail and the call return silently.
        if (stat(DebugFajl().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
        Loguj(poruka + " " + platform::DateTimeToStr(platform::DateTime::Now()), 3);
    } catch (...) {
        std::fprintf(stderr, "debug line not written: %s\n", poruka.c_str());
    }
}
