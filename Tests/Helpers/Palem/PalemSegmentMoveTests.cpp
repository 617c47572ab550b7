/*
 * Feeds segmentAfter a move, the selected index and the number of segments, and compares the index
 * it answers. An empty answer means the selection should stay as it is.
 */
#include "Helpers/Palem/PalemSegmentMove.h"

#include <gtest/gtest.h>

namespace palem {
namespace {

// Indices start at 0; a selected value outside 0 to count - 1 means that no segment is selected.
struct MoveCase {
    const char* name;
    PalemSegmentMove move;
    int selected;
    int count;
    std::optional<int> expected;
};

void PrintTo(const MoveCase& row, std::ostream* out) {
    *out << row.name;
}

class PalemSegmentMoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(PalemSegmentMoveTable, LandsWhereTheKeyLeads) {
    const MoveCase& row = GetParam();
    EXPECT_EQ(segmentAfter(row.move, row.selected, row.count), row.expected);
}

using enum PalemSegmentMove;

// With three segments, next from 1 gives 2, but from 2 it gives nothing. An index of 7 is not
// pulled back to the last segment: it counts as no selection, so next gives 0. With no segments,
// both moves tried give nothing.
INSTANTIATE_TEST_SUITE_P(
    Moves, PalemSegmentMoveTable,
    ::testing::Values(
        MoveCase{"NextFromMiddle", next, 1, 3, 2},
        MoveCase{"PreviousFromMiddle", previous, 1, 3, 0},
        // No wrapping: an end stays put and nothing is chosen again.
        MoveCase{"NextAtLastEnd", next, 2, 3, std::nullopt},
        MoveCase{"PreviousAtFirst", previous, 0, 3, std::nullopt},
        MoveCase{"FirstFromLast", first, 2, 3, 0}, MoveCase{"LastFromFirst", last, 0, 3, 2},
        MoveCase{"FirstWhenFirst", first, 0, 3, std::nullopt},
        MoveCase{"LastWhenLast", last, 2, 3, std::nullopt},
        // A bound value no segment has: a step enters from the end it comes from.
        MoveCase{"NextWithNone", next, -1, 3, 0}, MoveCase{"PreviousWithNone", previous, -1, 3, 2},
        MoveCase{"NextWithStaleIndex", next, 7, 3, 0}, MoveCase{"LastWithNone", last, -1, 3, 2},
        MoveCase{"OneSegmentSelected", next, 0, 1, std::nullopt},
        MoveCase{"OneSegmentNone", previous, -1, 1, 0},
        MoveCase{"NoSegments", next, -1, 0, std::nullopt},
        MoveCase{"NoSegmentsFirst", first, 0, 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace palem
