#pragma once

// One X server without a window manager and one manager session for a whole test program:
// GIO keeps the first session bus and runtime folder it sees, so neither may change between
// tests. Register it with ::testing::AddGlobalTestEnvironment.

#include "Tests/Support/ManagerSession.h"
#include "Tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace ferrow::testing {

class ManagerSessionEnvironment : public ::testing::Environment {
public:
    explicit ManagerSessionEnvironment(ManagerSession::Options options, bool xServer = true)
        : options_(std::move(options)), xServer_(xServer) {}

    void SetUp() override {
        if (xServer_)
            server_ = std::make_unique<XServer>(XServer::Options{.windowManager = false});
        session_ = std::make_unique<ManagerSession>(options_);
    }
    void TearDown() override {
        session_.reset();
        server_.reset();
    }

    // For a fixture's SetUp.
    static void expectReady() {
        if (server_) {
            ASSERT_TRUE(server_->isRunning()) << server_->failure();
        }
        ASSERT_TRUE(session_) << "no session";
        ASSERT_EQ(session_->failure(), "");
    }
    static ManagerSession& session() { return *session_; }

private:
    ManagerSession::Options options_;
    bool xServer_;
    static inline std::unique_ptr<XServer> server_;
    static inline std::unique_ptr<ManagerSession> session_;
};

// Each combination comes to be grabbed by the manager (or free of it).
inline void expectGrabsSettle(const std::vector<KeyCombination>& combinations, bool grabbed,
                              const char* when) {
    for (const auto& combination : combinations)
        EXPECT_TRUE(ManagerSession::grabSettles(combination, grabbed))
            << when << ", " << combination.keysym << "/" << combination.modifiers;
}

// Each is still the manager's once it has settled.
inline void expectGrabbedThroughout(const std::vector<KeyCombination>& combinations,
                                    const char* when) {
    std::this_thread::sleep_for(ManagerSession::kSettleTime);
    for (const auto& combination : combinations)
        EXPECT_TRUE(grabbed(combination))
            << when << ", " << combination.keysym << "/" << combination.modifiers;
}

} // namespace ferrow::testing
