/*
 * Pins down how the store maps window numbers to accessibility elements and their owning
 * processes. A store call adds or replaces the entry for a number, and the handler hears only of
 * numbers the store does not hold at that moment. Lookups go by number, by owner or by an equal
 * element, and must agree after a replacement or a removal.
 */
#include "Helpers/System/AXElementStore.h"

#include <gtest/gtest.h>

using namespace ferrow;
using platform::ax::AXUIElement;

namespace {

struct Stored {
    WindowNumber window;
    ProcessID pid;
    AXUIElement element;
    friend bool operator==(const Stored&, const Stored&) = default;
};

struct Recorder {
    std::vector<Stored> calls;
    // The handler keeps a pointer to this recorder, so the recorder must stay in place for as long
    // as windows are stored.
    AXElementStore::OnNewWindow handler() {
        return [this](WindowNumber window, ProcessID pid, const AXUIElement& element) {
            calls.push_back({window, pid, element});
        };
    }
};

} // namespace

TEST(AXElementStore, OnNewWindowIsToldOncePerNewNumberAndAgainAfterRemoval) {
    const AXUIElement a(10, 1), b(10, 2), c(20, 3);
    // One step on the store. A removal uses only window, so the rows leave its element empty and
    // its pid at 0.
    struct Op {
        bool remove;
        WindowNumber window;
        AXUIElement element;
        ProcessID pid;
    };
    struct Row {
        std::string label;
        std::vector<Op> ops;
        std::vector<Stored> told;
    };
    // In "after removal", 5 is told with a, removed, then told again with b; without the removal,
    // b replaces a in silence.
    for (const auto& row : std::vector<Row>{
             {"first store", {{false, 5, a, 10}}, {{5, 10, a}}},
             {"stored again", {{false, 5, a, 10}, {false, 5, b, 10}}, {{5, 10, a}}},
             {"two numbers", {{false, 5, a, 10}, {false, 6, c, 20}}, {{5, 10, a}, {6, 20, c}}},
             {"after removal",
              {{false, 5, a, 10}, {true, 5, {}, 0}, {false, 5, b, 10}},
              {{5, 10, a}, {5, 10, b}}},
             {"removing an unknown number", {{true, 5, {}, 0}, {false, 5, a, 10}}, {{5, 10, a}}},
         }) {
        AXElementStore store;
        Recorder recorder;
        store.setOnNewWindow(recorder.handler());
        for (const auto& op : row.ops)
            op.remove ? store.remove(op.window) : store.store(op.element, op.window, op.pid);
        EXPECT_EQ(recorder.calls, row.told) << row.label;
    }
}

TEST(AXElementStore, StoringAgainReplacesElementAndOwner) {
    AXElementStore store;
    const AXUIElement first(10, 1), second(20, 2);
    store.store(first, 5, 10);
    store.store(second, 5, 20);
    EXPECT_EQ(store.element(5), second);
    // Owner 10 has lost its only window to owner 20, so neither the old owner nor the old element
    // may still lead to number 5.
    EXPECT_TRUE(store.windows(10).empty());
    EXPECT_EQ(store.windows(20), (std::vector<AXElementStore::OwnedWindow>{{5, second}}));
    EXPECT_EQ(store.window(first), std::nullopt);
}

TEST(AXElementStore, AnswersByNumberByOwnerAndByEqualElement) {
    AXElementStore store;
    store.store(AXUIElement(10, 1), 5, 10);
    store.store(AXUIElement(10, 2), 6, 10);
    store.store(AXUIElement(20, 3), 7, 20);

    EXPECT_EQ(store.element(6), AXUIElement(10, 2));
    EXPECT_EQ(store.element(8), std::nullopt);
    auto owned = store.windows(10);
    // The order of windows(pid) is not part of what is tested, so the result is sorted before it
    // is compared.
    std::sort(owned.begin(), owned.end(), [](auto& x, auto& y) { return x.window < y.window; });
    EXPECT_EQ(owned, (std::vector<AXElementStore::OwnedWindow>{{5, AXUIElement(10, 1)},
                                                               {6, AXUIElement(10, 2)}}));
    EXPECT_TRUE(store.windows(30).empty());
    // Another reference to the same element matches.
    EXPECT_EQ(store.window(AXUIElement(20, 3)), 7u);
    EXPECT_EQ(store.window(AXUIElement(20, 4)), std::nullopt);

    store.remove(6);
    EXPECT_EQ(store.element(6), std::nullopt);
    EXPECT_EQ(store.window(AXUIElement(10, 2)), std::nullopt);
    EXPECT_EQ(store.windows(10).size(), 1u);
}

// The handler runs with the lock released, so it may use the store.
TEST(AXElementStore, OnNewWindowMayUseTheStore) {
    AXElementStore store;
    std::vector<std::optional<AXUIElement>> seen;
    store.setOnNewWindow([&](WindowNumber window, ProcessID, const AXUIElement&) {
        // The window has to be in the store before the handler runs, or this lookup would give
        // std::nullopt.
        seen.push_back(store.element(window));
        // Storing 6 calls this handler again from within itself; the condition ends the nesting
        // there. The outer call has already noted the element of 5, so seen holds 5 first, then 6.
        if (window == 5)
            store.store(AXUIElement(1, 9), 6, 1);
    });
    store.store(AXUIElement(1, 1), 5, 1);
    EXPECT_EQ(seen,
              (std::vector<std::optional<AXUIElement>>{AXUIElement(1, 1), AXUIElement(1, 9)}));
}
