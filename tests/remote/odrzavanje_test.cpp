// Maintenance requests take turns: a second one waits until the first has ended.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "radnja.h"
#include "remote/odrzavanje.h"

namespace {

// The first chain's callback blocks on its first answer until the test sets pusti. The second
// request, started meanwhile, must report nothing within 300 ms. Afterwards, the first chain's
// three answers come before the second's.
TEST(Odrzavanje, ASecondRequestWaitsForTheFirst) {
    remote_test::Radnja radnja;
    radnja.PisiKonfig({{"FB", ""}});  // the chains end early, at the server log
    std::mutex zakljucano;
    std::condition_variable promena;
    bool prviCeka = false, pusti = false;
    std::vector<std::string> redosled;
    const auto zapisi = [&](const std::string& ko, const std::string& poruka) {
        const std::lock_guard<std::mutex> brava(zakljucano);
        redosled.push_back(ko + ": " + poruka);
    };
    // prviCeka makes only the first answer block. Later answers pass through freely.
    OdgovoriNaUpload prvi{[&](bool, const std::string& poruka) {
                              zapisi("prvi", poruka);
                              std::unique_lock<std::mutex> brava(zakljucano);
                              if (!prviCeka) {
                                  prviCeka = true;
                                  promena.notify_all();
                                  promena.wait(brava, [&] { return pusti; });
                              }
                          },
                          [](const std::string&) {}};
    OdgovoriNaUpload drugi{[&](bool, const std::string& poruka) { zapisi("drugi", poruka); }, [](const std::string&) {}};

    std::thread a([&] { odrzavanje::UploadFiles(prvi); });
    {
        std::unique_lock<std::mutex> brava(zakljucano);
        promena.wait(brava, [&] { return prviCeka; });
    }
    std::thread b([&] { odrzavanje::UploadDb(drugi); });
    // The window in which a second request that did not wait would already have logged its
    // acceptance.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        const std::lock_guard<std::mutex> brava(zakljucano);
        EXPECT_EQ(redosled, std::vector<std::string>{"prvi: Zahtev za upload logova prihvacen"});
        pusti = true;
    }
    promena.notify_all();
    a.join();
    b.join();
    // Six answers: each chain stops at its third, because the FB section is missing.
    ASSERT_EQ(redosled.size(), 6U);
    EXPECT_EQ(redosled[2], "prvi: Greska pri dohvatanju server loga");
    EXPECT_EQ(redosled[3], "drugi: Zahtev za upload baze prihvacen");
}

}  // namespace
