#pragma once
// Watches, while a test runs a step, the command lines of the test's own child processes
// for a secret, and the tool runs that a fake tool records.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace remote_test {

class PosmatracKomandi {
public:
    explicit PosmatracKomandi(std::string tajna);
    ~PosmatracKomandi();
    PosmatracKomandi(const PosmatracKomandi&) = delete;
    PosmatracKomandi& operator=(const PosmatracKomandi&) = delete;

    // Stops watching; the command lines that held the secret (none, one hopes).
    std::vector<std::string> Zaustavi();
    // How many command lines were looked at.
    long Pregledano() const { return pregledano_; }

private:
    std::string tajna_;
    std::atomic<bool> radi_{true};
    std::atomic<long> pregledano_{0};
    std::vector<std::string> nadjeno_;
    std::thread nit_;
};

// A fake tool in folder: a script that appends its arguments, one line per run, to
// <folder>/<ime>.pozivi, and whether ISC_PASSWORD reached it, then runs telo.
std::string LazniAlat(const std::string& folder, const std::string& ime, const std::string& telo);

}  // namespace remote_test
