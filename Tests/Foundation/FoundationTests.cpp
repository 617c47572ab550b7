/*
 * Tests the small building blocks: UUID text, Base64, subjects with their subscriptions, the main
 * queue and saturating time arithmetic. Subject tests record what each handler receives and
 * compare the whole sequence, so a lost, repeated or reordered value fails. Queue tests move a
 * TestClock by hand and call runPending themselves, so nothing sleeps and the count of jobs run by
 * each call is exact. Tables of cases run as parameterised tests, with PrintTo giving gtest a
 * readable form of each case.
 */
#include "Foundation/Base64.h"
#include "Foundation/MainQueue.h"
#include "Foundation/Subject.h"
#include "Foundation/UUID.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ferrow::platform;

struct UUIDCase {
    std::string text;
    bool valid;
};

// gtest finds this overload by the argument's type. The quotes make the empty text and a leading
// space visible in a failure message.
void PrintTo(const UUIDCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class UUIDParsing : public ::testing::TestWithParam<UUIDCase> {};

TEST_P(UUIDParsing, AcceptsOnlyTheHyphenatedFormInEitherCase) {
    auto parsed = UUID::fromString(GetParam().text);
    EXPECT_EQ(parsed.has_value(), GetParam().valid) << GetParam().text;
    if (parsed) {
        std::string upper = GetParam().text;
        // std::toupper is undefined for negative values other than EOF, and plain char may be
        // signed, hence the cast.
        for (auto& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(parsed->uuidString(), upper);
    }
}

// Several of the rejected texts keep the right length of 36, so checking the length alone would
// not catch them: a leading space with one digit fewer, a letter beyond f, a first hyphen moved to
// leave groups of 7 and 5 digits, and a plus in place of the last hyphen.
INSTANTIATE_TEST_SUITE_P(
    Forms, UUIDParsing,
    ::testing::Values(UUIDCase{"00000000-0000-4000-8000-000000000001", true},
                      UUIDCase{"a1b2c3d4-e5f6-4789-9abc-def012345678", true},
                      UUIDCase{"A1B2C3D4-e5f6-4789-9ABC-def012345678", true}, UUIDCase{"", false},
                      UUIDCase{"{00000000-0000-4000-8000-000000000001}", false},
                      UUIDCase{"00000000000040008000000000000001", false},
                      UUIDCase{" 00000000-0000-4000-8000-00000000001", false},
                      UUIDCase{"00000000-0000-4000-8000-00000000000g", false},
                      UUIDCase{"0000000-00000-4000-8000-000000000001", false},
                      UUIDCase{"00000000-0000-4000-8000-0000000000011", false},
                      UUIDCase{"00000000-0000-4000-8000+000000000001", false}));

TEST(UUIDRandom, IsVersionFourAndDiffers) {
    auto a = UUID::random();
    auto b = UUID::random();
    EXPECT_NE(a, b);
    auto text = a.uuidString();
    // Index 14 follows groups of 8 and 4 digits and two hyphens, and holds the version digit.
    // Index 19 starts the fourth group, whose top two bits are 10 in this variant, which leaves 8,
    // 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(UUID::fromString(text), a);
}

// Lengths 0 to 9 cover each remainder modulo 3, and so no padding, one and two padding characters.
// The check comes before the push, so the first round tests empty input.
TEST(Base64, RoundTripsEveryLengthAndRejectsJunk) {
    Bytes bytes;
    for (int length = 0; length < 10; ++length) {
        EXPECT_EQ(base64::decode(base64::encode(bytes)), bytes);
        bytes.push_back(static_cast<std::uint8_t>(0xF0 + length));
    }
    // The bytes 0x4D 0x61 split into the six-bit values 19, 22 and 4, the last filled up with two
    // zero bits, which gives T, W, E and one padding character.
    EXPECT_EQ(base64::encode({'M', 'a'}), "TWE=");
    // In turn: padding missing, padding in the middle, a character outside the alphabet, padding
    // alone, and more data after the padding.
    for (const char* junk : {"TWE", "T=E=", "TW!=", "====", "TWE=TWE="})
        EXPECT_FALSE(base64::decode(junk)) << junk;
}

TEST(Subjects, CancelledSubscriberIsNotCalledAndCurrentValueComesFirst) {
    CurrentValueSubject<int> subject(1);
    std::vector<int> seen;
    auto first = subject.sink([&](const int& v) { seen.push_back(v); });
    {
        // Adds 100 to tell its values from those of the first subscriber. It gets 101 on
        // subscribing and 102 from the send; the end of the block destroys the token and so ends
        // the subscription before 3 is sent.
        auto second = subject.sink([&](const int& v) { seen.push_back(100 + v); });
        subject.send(2);
    }
    subject.send(3);
    first.cancel();
    subject.send(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 101, 2, 102, 3}));
    // The subject keeps the latest value even when nobody is subscribed to receive it.
    EXPECT_EQ(subject.value(), 4);
}

TEST(Subjects, SubscriberMayCancelAnotherDuringDelivery) {
    PassthroughSubject<void> subject;
    int calls = 0;
    // Declared before the first subscription because that handler refers to it, and filled in only
    // afterwards.
    AnyCancellable later;
    auto first = subject.sink([&] {
        ++calls;
        later.cancel();
    });
    later = subject.sink([&] { calls += 100; });
    subject.send();
    // The first subscriber is called first and cancels the second within the same send. A delivery
    // that still called the second would give 101.
    EXPECT_EQ(calls, 1);
}

TEST(Subjects, CancellableOutlivesSubject) {
    AnyCancellable token;
    {
        PassthroughSubject<int> subject;
        token = subject.sink([](const int&) {});
    }
    // The subject is already destroyed here, so cancelling must not depend on it still existing.
    token.cancel();
}

TEST(Subjects, HandlerMayEndItsOwnSubscription) {
    for (bool destroy : {false, true}) {
        PassthroughSubject<int> subject;
        int calls = 0;
        // An optional lets the handler either cancel its token or destroy it while the handler
        // itself is still running.
        std::optional<AnyCancellable> subscription;
        subscription = subject.sink([&](const int&) {
            ++calls;
            if (destroy)
                subscription.reset();
            else
                subscription->cancel();
        });
        subject.send(1);
        subject.send(2);
        EXPECT_EQ(calls, 1) << "destroy " << destroy;
        EXPECT_EQ(subject.subscriberCount(), 0u);
    }
}

struct NestedSendCase {
    std::string name;
    // Per subscriber, in the order they subscribe: the value it sends when it receives a value.
    std::vector<std::map<int, int>> sends;
    // One list per subscriber, each starting with the value received on subscribing.
    std::vector<std::vector<int>> expected;
};

void PrintTo(const NestedSendCase& c, std::ostream* os) {
    *os << c.name;
}

class NestedSends : public ::testing::TestWithParam<NestedSendCase> {};

// A value sent from inside a handler must wait until the current one has reached everybody. In
// FromTheFirstSubscriber, the first handler sends 2 while 1 is being delivered, yet the second
// subscriber still sees 1 before 2. In FromAFirstValue, the second handler sends 5 from within its
// own sink call, so both have seen 0 and 5 before the test sends 1.
TEST_P(NestedSends, ReachEverySubscriberInStoredOrder) {
    CurrentValueSubject<int> subject(0);
    const auto& sends = GetParam().sends;
    std::vector<std::vector<int>> seen(sends.size());
    std::vector<AnyCancellable> subscriptions;
    for (std::size_t i = 0; i < sends.size(); ++i)
        subscriptions.push_back(subject.sink([&, i](const int& value) {
            seen[i].push_back(value);
            if (auto next = sends[i].find(value); next != sends[i].end())
                subject.send(next->second);
        }));
    subject.send(1);
    EXPECT_EQ(seen, GetParam().expected);
    // The last value each subscriber saw must be the one the subject holds; delivery out of order
    // would leave a subscriber with a stale one.
    for (const auto& values : seen)
        EXPECT_EQ(values.back(), subject.value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NestedSends,
    ::testing::Values(
        NestedSendCase{"FromTheFirstSubscriber", {{{1, 2}}, {}}, {{0, 1, 2}, {0, 1, 2}}},
        NestedSendCase{"FromTheLastSubscriber", {{}, {{1, 2}}}, {{0, 1, 2}, {0, 1, 2}}},
        NestedSendCase{"FromASendItself", {{{1, 2}}, {{2, 3}}}, {{0, 1, 2, 3}, {0, 1, 2, 3}}},
        NestedSendCase{"FromAFirstValue", {{}, {{0, 5}}}, {{0, 5, 1}, {0, 5, 1}}}),
    [](const auto& info) { return info.param.name; });

TEST(Subjects, SubscriberAddedInsideHandlerStartsAtTheLatestValue) {
    CurrentValueSubject<int> subject(0);
    std::vector<int> late;
    AnyCancellable added;
    auto first = subject.sinkDroppingFirst([&](const int& value) {
        if (value != 1)
            return;
        // The value is already 2 when the next line subscribes, so `late` starts with 2. It must
        // not get 2 again from the send made here, hence {2, 3} at the end.
        subject.send(2);
        added = subject.sink([&](const int& v) { late.push_back(v); });
    });
    subject.send(1);
    subject.send(3);
    EXPECT_EQ(late, (std::vector<int>{2, 3}));
}

TEST(Subjects, HandlerThatThrowsLeavesTheSubjectWorking) {
    CurrentValueSubject<int> subject(0);
    std::vector<int> seen;
    auto throwing = subject.sinkDroppingFirst([](const int& value) {
        if (value == 1)
            throw std::runtime_error("observer failed");
    });
    auto after = subject.sinkDroppingFirst([&](const int& value) { seen.push_back(value); });
    // The exception leaves send before `after` is called, so `seen` never gets 1. The next send
    // must deliver normally all the same.
    EXPECT_THROW(subject.send(1), std::runtime_error);
    subject.send(2);
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_THROW(subject.sink([](const int&) { throw std::runtime_error("first value"); }),
                 std::runtime_error);
    // A handler that throws on its first value leaves no subscription behind: only `throwing` and
    // `after` are counted.
    EXPECT_EQ(subject.subscriberCount(), 2u);
}

TEST(MainQueue, RunsDueWorkInOrderAndWaitsForLaterWork) {
    TestClock clock;
    MainQueue queue(clock);
    std::vector<std::string> ran;
    queue.postAfter(seconds(1), [&] { ran.push_back("late"); });
    queue.post([&] {
        ran.push_back("a");
        queue.post([&] { ran.push_back("posted while running"); });
    });
    queue.post([&] { ran.push_back("b"); });
    // A call runs only what was due when it began. The job posted by "a" waits for the next call,
    // and "late" waits for the clock.
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "posted while running"}));
    EXPECT_EQ(queue.nextDue(), clock.now() + seconds(1));
    clock.advance(seconds(1));
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_TRUE(queue.isEmpty());
}

TEST(MainQueue, WorkThatPostsItselfRunsOncePerCall) {
    TestClock clock;
    MainQueue queue(clock);
    int runs = 0;
    std::function<void()> again = [&] {
        // Bounded, so that a queue that keeps running it fails instead of hanging.
        if (++runs < 1000)
            queue.post(again);
    };
    queue.post(again);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(runs, 2);
}

// The clock starts at one second, so adding Duration::max() would overflow without saturation.
// Both delays end at the last possible instant, and advancing the clock saturates there too, which
// makes them due. Jobs due at the same instant run in the order they were posted.
TEST(MainQueue, HugeDelaysWaitAtTheEndOfTime) {
    TestClock clock;
    clock.advance(seconds(1));
    MainQueue queue(clock);
    std::vector<std::string> ran;
    queue.postAfter(Duration::max(), [&] { ran.push_back("max"); });
    queue.postAfter(seconds(1e300), [&] { ran.push_back("1e300"); });
    queue.post([&] { ran.push_back("now"); });
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_EQ(queue.nextDue(), Instant{Duration::max()});
    clock.advance(Duration::max());
    EXPECT_EQ(clock.now(), Instant{Duration::max()});
    EXPECT_EQ(queue.runPending(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "max", "1e300"}));
}

struct SecondsCase {
    double value;
    Duration expected;
};

void PrintTo(const SecondsCase& c, std::ostream* os) {
    *os << c.value << " s";
}

class Seconds : public ::testing::TestWithParam<SecondsCase> {};

TEST_P(Seconds, TruncateToNanosecondsAndSaturate) {
    EXPECT_EQ(seconds(GetParam().value), GetParam().expected);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// 1e-10 s is a tenth of a nanosecond and truncates to zero. A signed 64-bit count of nanoseconds
// ends near 9.22e18, so 9.2e9 s still fits and 9.3e9 s saturates. NaN has no order to saturate by
// and gives zero.
INSTANTIATE_TEST_SUITE_P(Values, Seconds,
                         ::testing::Values(SecondsCase{1.5, std::chrono::milliseconds(1500)},
                                           SecondsCase{-0.25, std::chrono::milliseconds(-250)},
                                           SecondsCase{1e-10, Duration::zero()},
                                           SecondsCase{9.2e9, std::chrono::seconds(9'200'000'000)},
                                           SecondsCase{9.3e9, Duration::max()},
                                           SecondsCase{1e300, Duration::max()},
                                           SecondsCase{infinity, Duration::max()},
                                           SecondsCase{-1e300, Duration::min()},
                                           SecondsCase{-infinity, Duration::min()},
                                           SecondsCase{std::nan(""), Duration::zero()}));

// Saturation depends on the sum, not on the operands: the largest instant plus the smallest
// duration is exactly -1 ns, since the negative range reaches one further than the positive, and
// must not be clamped.
TEST(Instants, AddingSaturatesAtBothEnds) {
    struct Row {
        Instant instant;
        Duration by;
        Instant expected;
    };
    const Instant max{Duration::max()}, min{Duration::min()};
    for (const auto& row : std::vector<Row>{
             {Instant{seconds(1)}, seconds(2), Instant{seconds(3)}},
             {Instant{seconds(1)}, Duration::max(), max},
             {max, Duration(1), max},
             {Instant{seconds(-1)}, Duration::min(), min},
             {max, Duration::min(), Instant{Duration(-1)}},
         })
        EXPECT_EQ(row.instant + row.by, row.expected)
            << row.instant.sinceOrigin.count() << " + " << row.by.count();
}
