// The transfer layer against the fake central service on loopback: the overall deadline
// ends a peer that keeps a transfer alive with a byte now and then.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fakes/central_service.h"
#include "platform/curl_header_list.h"
#include "platform/curl_transfer.h"

namespace {

using std::chrono::milliseconds;

size_t Collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

class CurlTransferTest : public testing::Test {
protected:
    void SetUp() override { service.Start(); }

    // POSTs an empty body to the path within the limits; the reply body lands in `reply`.
    void Post(const std::string& path, const platform::TransferLimits& limits) {
        platform::CurlTransfer transfer;
        platform::CurlHeaderList headers;
        headers.Add("Expect:");
        headers.Add("X-Proba: 1");
        const std::string url = service.BaseAddress() + path;
        transfer.Set(CURLOPT_URL, url.c_str());
        transfer.Set(CURLOPT_POSTFIELDS, "");
        transfer.Set(CURLOPT_HTTPHEADER, headers.Get());
        transfer.Set(CURLOPT_WRITEFUNCTION, &Collect);
        transfer.Set(CURLOPT_WRITEDATA, &reply);
        transfer.Perform(limits);
        status = transfer.ResponseCode();
    }

    fakes::CentralService service;
    std::string reply;
    long status = 0;
};

TEST_F(CurlTransferTest, TricklingPeerIsCutOffAtTheOverallDeadline) {
    // 200 bytes, one every 100 ms: never stalled, but 20 s in all.
    service.SetReply("/sporo", fakes::Reply::Trickle(std::string(200, 'x'), milliseconds(100)));
    const auto start = std::chrono::steady_clock::now();
    try {
        Post("/sporo", {.connect = milliseconds(2000), .stalled = milliseconds(1000), .total = milliseconds(1500)});
        ADD_FAILURE() << "the trickle ran to its end: " << reply.size() << " bytes";
    } catch (const platform::CurlError& e) {
        EXPECT_EQ(e.Message(), "Operation timed out: not finished within 1500 ms");
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    // curl keeps time by its own clock, which may run a fraction of a millisecond ahead.
    EXPECT_GE(waited, milliseconds(1450));
    EXPECT_LT(waited, milliseconds(6000));
    EXPECT_FALSE(reply.empty());
}

TEST_F(CurlTransferTest, TrickleWithinTheDeadlineArrivesWhole) {
    // A stall limit of five hundred of its pauses: a busy machine under a sanitizer
    // stretched one pause past a limit of fifty.
    service.SetReply("/sporo", fakes::Reply::Trickle(R"({"result":"DA"})", milliseconds(20)));
    Post("/sporo", {.connect = milliseconds(2000), .stalled = milliseconds(10000), .total = milliseconds(60000)});
    EXPECT_EQ(status, 200);
    EXPECT_EQ(reply, R"({"result":"DA"})");
    ASSERT_EQ(service.Requests().size(), 1u);
    EXPECT_EQ(service.Requests()[0].Header("X-Proba"), "1");
    EXPECT_EQ(service.Requests()[0].Header("Expect"), std::nullopt);
}

TEST_F(CurlTransferTest, SilentPeerIsCutOffByTheStallWatchFirst) {
    service.SetReply("/tiho", fakes::Reply::Silence());
    try {
        Post("/tiho", {.connect = milliseconds(2000), .stalled = milliseconds(700), .total = milliseconds(30000)});
        ADD_FAILURE() << "a silent peer answered";
    } catch (const platform::CurlError& e) {
        EXPECT_EQ(e.Message(), "Operation timed out: nothing moved for 700 ms");
    }
}

}  // namespace
