#pragma once
// Test scaffolding: a temporary folder removed at the end, and scoped changes of the
// current folder and of environment settings, restored on the way out.
#include <string>

namespace test_services {

class PrivremeniFolder {
public:
    PrivremeniFolder();
    ~PrivremeniFolder();
    PrivremeniFolder(const PrivremeniFolder&) = delete;
    PrivremeniFolder& operator=(const PrivremeniFolder&) = delete;

    // Ends without "/".
    const std::string& Putanja() const { return putanja_; }
    std::string Fajl(const std::string& ime) const { return putanja_ + "/" + ime; }
    // Writes the bytes as they are, creating missing folders on the way.
    void Upisi(const std::string& ime, const std::string& sadrzaj) const;

private:
    std::string putanja_;
};

class TekuciFolder {
public:
    explicit TekuciFolder(const std::string& folder);
    ~TekuciFolder();
    TekuciFolder(const TekuciFolder&) = delete;
    TekuciFolder& operator=(const TekuciFolder&) = delete;

private:
    std::string prethodni_;
};

class Okruzenje {
public:
    Okruzenje(std::string ime, const std::string& vrednost);
    ~Okruzenje();
    Okruzenje(const Okruzenje&) = delete;
    Okruzenje& operator=(const Okruzenje&) = delete;

private:
    std::string ime_;
    std::string prethodna_;
    bool bilaJe_;
};

std::string ProcitajFajl(const std::string& putanja);

}  // namespace test_services
