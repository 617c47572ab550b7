/*
 * Runs HttpsTransfer::get against a local HTTPS server and checks both how a transfer ends and
 * which bytes its sink receives. Each test serves one body, passes the server's own certificate
 * file so that the connection can be verified, and counts or collects what the sink is handed. A
 * transfer is ended early here by the byte limit, by the sink's return value or by a cancel flag,
 * and each has its own outcome.
 */
#include "Helpers/Updater/Engine/HttpsTransfer.h"
#include "Tests/Support/HttpsTestServer.h"

#include <gtest/gtest.h>

namespace palem::engine {
namespace {

using ferrow::testing::HttpsTestServer;
using ferrow::testing::TestResponse;

// The limit holds whether the server announces the length or not: what is kept never passes it.
TEST(HttpsTransfer, StopsAtTheByteLimitWithOrWithoutAnAnnouncedLength) {
    HttpsTestServer server;
    for (bool announces : {true, false}) {
        // The body is 5,242,880 bytes against a limit of 1000, so the limit must end the transfer
        // in both rounds.
        TestResponse response{200, std::string(5 * 1024 * 1024, 'x'), {}, std::nullopt};
        response.announcesLength = announces;
        server.serve("/big", response);
        std::size_t kept = 0;
        auto result = HttpsTransfer::get(server.url("/big"), {"agent", server.certificateFile()},
                                         1000, [&](const char*, std::size_t count) {
                                             kept += count;
                                             return true;
                                         });
        EXPECT_EQ(result.outcome, HttpsTransfer::Outcome::tooLarge) << announces;
        // Only an upper bound is checked, because the sink may have received a first part before
        // the limit was reached.
        EXPECT_LE(kept, 1000u) << announces;
    }
}

TEST(HttpsTransfer, SendsTheUserAgentAndHandsOverTheBody) {
    HttpsTestServer server;
    server.serve("/feed", {200, "the body", {}, std::nullopt});
    std::string body;
    auto result = HttpsTransfer::get(server.url("/feed"),
                                     {"Ferrow (PalemUpdater 1.0)", server.certificateFile()}, 1000,
                                     [&](const char* bytes, std::size_t count) {
                                         body.append(bytes, count);
                                         return true;
                                     });
    EXPECT_EQ(result.outcome, HttpsTransfer::Outcome::completed) << result.description;
    EXPECT_EQ(body, "the body");
    EXPECT_EQ(server.userAgents(), std::vector<std::string>{"Ferrow (PalemUpdater 1.0)"});
}

TEST(HttpsTransfer, ASinkThatRefusesStopsTheTransfer) {
    HttpsTestServer server;
    // 100,000 bytes lie well below the limit of 1,000,000, so only the sink's answer can end this
    // transfer.
    server.serve("/feed", {200, std::string(100'000, 'x'), {}, std::nullopt});
    auto result = HttpsTransfer::get(server.url("/feed"), {"agent", server.certificateFile()},
                                     1'000'000, [](const char*, std::size_t) { return false; });
    EXPECT_EQ(result.outcome, HttpsTransfer::Outcome::refused);
}

TEST(HttpsTransfer, ACancelledTransferEndsAtOnce) {
    HttpsTestServer server;
    server.serve("/feed", {200, std::string(100'000, 'x'), {}, std::nullopt});
    // The flag is set before the call, so not even a first piece of the body may reach the sink.
    std::atomic<bool> cancelled{true};
    std::size_t kept = 0;
    auto result = HttpsTransfer::get(
        server.url("/feed"), {"agent", server.certificateFile()}, 1'000'000,
        [&](const char*, std::size_t count) {
            kept += count;
            return true;
        },
        &cancelled);
    EXPECT_EQ(result.outcome, HttpsTransfer::Outcome::cancelled);
    EXPECT_EQ(kept, 0u);
}

} // namespace
} // namespace palem::engine
