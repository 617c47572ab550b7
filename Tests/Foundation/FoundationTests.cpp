#include "Foundation/Base64.h"
#include "Foundation/MainQueue.h"
#include "Foundation/Subject.h"
#include "Foundation/UUID.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferrow::platform;

struct UUIDCase {
    std::string text;
    bool valid;
};

void PrintTo(const UUIDCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class UUIDParsing : public ::testing::TestWithParam<UUIDCase> {};

TEST_P(UUIDParsing, AcceptsOnlyTheHyphenatedFormInEitherCase) {
    auto parsed = UUID::fromString(GetParam().text);
    EXPECT_EQ(parsed.has_value(), GetParam().valid) << GetParam().text;
    if (parsed) {
        std::string upper = GetParam().text;
        for (auto& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(parsed->uuidString(), upper);
    }
}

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
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(UUID::fromString(text), a);
}

TEST(Base64, RoundTripsEveryLengthAndRejectsJunk) {
    std::vector<std::uint8_t> bytes;
    for (int length = 0; length < 10; ++length) {
        EXPECT_EQ(base64::decode(base64::encode(bytes)), bytes);
        bytes.push_back(static_cast<std::uint8_t>(0xF0 + length));
    }
    EXPECT_EQ(base64::encode({'M', 'a'}), "TWE=");
    for (const char* junk : {"TWE", "T=E=", "TW!=", "====", "TWE=TWE="})
        EXPECT_FALSE(base64::decode(junk)) << junk;
}

TEST(Subjects, CancelledSubscriberIsNotCalledAndCurrentValueComesFirst) {
    CurrentValueSubject<int> subject(1);
    std::vector<int> seen;
    auto first = subject.sink([&](const int& v) { seen.push_back(v); });
    {
        auto second = subject.sink([&](const int& v) { seen.push_back(100 + v); });
        subject.send(2);
    }
    subject.send(3);
    first.cancel();
    subject.send(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 101, 2, 102, 3}));
    EXPECT_EQ(subject.value(), 4);
}

TEST(Subjects, SubscriberMayCancelAnotherDuringDelivery) {
    PassthroughSubject<void> subject;
    int calls = 0;
    AnyCancellable later;
    auto first = subject.sink([&] {
        ++calls;
        later.cancel();
    });
    later = subject.sink([&] { calls += 100; });
    subject.send();
    EXPECT_EQ(calls, 1);
}

TEST(Subjects, CancellableOutlivesSubject) {
    AnyCancellable token;
    {
        PassthroughSubject<int> subject;
        token = subject.sink([](const int&) {});
    }
    token.cancel();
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
    EXPECT_EQ(queue.runPending(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "posted while running"}));
    EXPECT_EQ(queue.nextDue(), clock.now() + seconds(1));
    clock.advance(seconds(1));
    EXPECT_EQ(queue.runPending(), 1u);
    EXPECT_TRUE(queue.isEmpty());
}
