/*
 * Drives the update bridge from both of its ends. A table feeds its static translation with pairs
 * of domain and code and compares the resulting error, while a fixture with recording sinks sends
 * whole reports and checks where each arrives. Only an exact domain together with a known code
 * gives a specific error; the other rows fall back to an unknown error that keeps the description.
 * A last test makes the same kinds of call on a bridge that has no sinks.
 */
#include "Helpers/Updater/UpdateDelegateBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace palem {
namespace {

using E = UpdaterEvent;
using Err = UpdaterError;

struct TranslationCase {
    const char* what;
    std::string domain;
    // Sixty-four bits wide so that a row can hold 4294967296 + 9 = 4294967305, whose low 32 bits
    // are 9, the signature code.
    std::int64_t code;
    Err expected;
};

void PrintTo(const TranslationCase& c, std::ostream* out) {
    *out << c.what;
}

class BridgeTranslation : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(BridgeTranslation, MapsTheEnginesCodesOnly) {
    const auto& c = GetParam();
    EXPECT_EQ(UpdateDelegateBridge::translate(c.domain, c.code, "the description"), c.expected)
        << describe(UpdateDelegateBridge::translate(c.domain, c.code, "the description"));
}

const std::string engine(updateEngineErrorDomain);
// Holds the same text the test passes in, so a row also fails if the description is lost.
const Err unknown{Err::Unknown{"the description"}};

INSTANTIATE_TEST_SUITE_P(
    Table, BridgeTranslation,
    ::testing::Values(
        TranslationCase{"signature", engine, 9, {Err::SignatureInvalid{}}},
        TranslationCase{"rejected tree", engine, 7, {Err::GatekeeperRejection{}}},
        TranslationCase{"install folder", engine, 11, {Err::InsufficientPrivileges{}}},
        TranslationCase{
            "network keeps the description", engine, 2001, {Err::Network{"the description"}}},
        TranslationCase{"another code", engine, 3, unknown},
        TranslationCase{"zero", engine, 0, unknown},
        TranslationCase{"negative of a known code", engine, -9, unknown},
        TranslationCase{"beside network, below", engine, 2000, unknown},
        TranslationCase{"beside network, above", engine, 2002, unknown},
        TranslationCase{"a code past 32 bits that wraps to 9", engine, (std::int64_t{1} << 32) + 9,
                        unknown},
        TranslationCase{"another domain's 9", "NSURLErrorDomain", 9, unknown},
        TranslationCase{"another domain's 2001", "NSURLErrorDomain", 2001, unknown},
        TranslationCase{"empty domain", "", 9, unknown},
        TranslationCase{"the domain with a suffix", engine + ".Feed", 9, unknown},
        TranslationCase{"the domain in other case", "palemupdater.engine", 9, unknown},
        TranslationCase{"a prefix of the domain", engine.substr(0, engine.size() - 1), 9,
                        unknown}));

// What reaches each sink, in the order it was sent.
class BridgeDelivery : public ::testing::Test {
protected:
    // The sinks write to vectors declared after the bridge, so neither may be called before the
    // fixture is fully built.
    UpdateDelegateBridge bridge{[this](const E& event) { events.push_back(event); },
                                [this](const UpdateCheckFinished& f) { finished.push_back(f); }};
    std::vector<E> events;
    std::vector<UpdateCheckFinished> finished;
};

TEST_F(BridgeDelivery, EventsFailuresAndCheckEndsGoToTheirOwnSinks) {
    bridge.send({E::CheckStarted{}});
    // Code 2001 is sent twice, first with the engine's domain and then with another, giving
    // Network and then Unknown in the same sink.
    bridge.fail(updateEngineErrorDomain, 2001, "offline");
    bridge.finishCheck({UpdateCheckOrigin::user, false});
    bridge.fail("elsewhere", 2001, "odd");

    EXPECT_EQ(events, (std::vector<E>{{E::CheckStarted{}},
                                      {E::Failed{{Err::Network{"offline"}}}},
                                      {E::Failed{{Err::Unknown{"odd"}}}}}));
    EXPECT_EQ(finished, (std::vector<UpdateCheckFinished>{{UpdateCheckOrigin::user, false}}));
}

TEST(BridgeWithoutSinks, ReportsIntoNothing) {
    // The second sink is left to its default. There is nothing to compare: the test passes when
    // the three calls return.
    UpdateDelegateBridge bridge{nullptr};
    bridge.send({E::CheckStarted{}});
    bridge.fail(updateEngineErrorDomain, 9, "");
    bridge.finishCheck({UpdateCheckOrigin::scheduled, true});
}

} // namespace
} // namespace palem
