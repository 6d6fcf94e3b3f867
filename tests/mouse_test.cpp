/*
 * Checks the ring that queues mouse events, then the Mouse that fills it from driver coordinates,
 * and last the conversion of the pointer position between screen heights. A Mouse needs
 * set_driver_present before initialise in these tests; without it, events and position stay at
 * zero.
 */
#include <gtest/gtest.h>

#include "screen/mouse.h"

namespace sondrix {
namespace {

// The number goes into the column, so a test can tell from a taken event whether the order was
// kept.
MouseEvent event_number(int n) {
    return MouseEvent{static_cast<uint16_t>(n), 1, mouse_button::left_pressed, 0};
}

// The ring has 32 slots but holds 31, since equal indexes mean empty. A refused push must leave
// the queue as it was: 99 never comes out.
TEST(EventRing, HoldsThirtyOneAndDropsUntilOneIsTaken) {
    MouseEventRing ring;
    for (int i = 0; i < 31; ++i) EXPECT_TRUE(ring.push(event_number(i)));
    EXPECT_FALSE(ring.push(event_number(99)));
    EXPECT_EQ(ring.pending(), 31);
    MouseEvent e;
    ring.next(e);
    EXPECT_EQ(e.column, 0);
    EXPECT_TRUE(ring.push(event_number(31)));
    EXPECT_FALSE(ring.push(event_number(99)));
    for (int i = 1; i <= 31; ++i) {
        ring.next(e);
        EXPECT_EQ(e.column, i);
    }
    EXPECT_EQ(ring.pending(), 0);
}

TEST(EventRing, WrapsAndPendingIsSignedIndexDifference) {
    MouseEventRing ring;
    MouseEvent e;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(ring.push(event_number(i)));
        ring.next(e);
        ASSERT_EQ(e.column, i);
        ASSERT_EQ(ring.pending(), 0);
    }
    // Both indexes stand at 100 % 32 = 4; 30 more take head round to 2.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(ring.push(event_number(i)));
    // With 30 events queued this is -2, so pending is no count once head has wrapped. Callers can
    // rely only on zero against non-zero.
    EXPECT_EQ(ring.pending(), 2 - 4);
    for (int i = 0; i < 30; ++i) {
        ring.next(e);
        ASSERT_EQ(e.column, i);
    }
    EXPECT_EQ(ring.pending(), 0);
}

TEST(EventRing, NextOnEmptyLeavesRecord) {
    MouseEventRing ring;
    MouseEvent e{7, 8, 9, 10};
    ring.next(e);
    EXPECT_EQ(e, (MouseEvent{7, 8, 9, 10}));
}

TEST(Mouse, WithoutDriverEverythingIsZero) {
    Mouse m;
    m.initialise();
    m.on_event(80, 80, mouse_button::left_pressed, 0);
    m.show();
    EXPECT_FALSE(m.present());
    EXPECT_EQ(m.pointer_row(), 0);
    EXPECT_EQ(m.pointer_column(), 0);
    EXPECT_EQ(m.events_pending(), 0);
}

// A cell is 8 units and cells count from 1: 79 / 8 + 1 = 10, and both 192 and 199 give row 25. Of
// the shift byte the low four bits remain, so 0xF8 becomes 8.
TEST(Mouse, EventsInTextCellsWithMaskedBitsAndShift) {
    Mouse m;
    m.set_driver_present(true);
    m.initialise();
    m.on_event(79, 192, mouse_button::left_pressed | 0x61, 0xF8);
    m.on_event(79, 199, mouse_button::left_released, 0x0C);
    ASSERT_EQ(m.events_pending(), 2);
    MouseEvent e;
    m.next_event(e);
    EXPECT_EQ(e, (MouseEvent{10, 25, mouse_button::left_pressed, 8}));
    m.next_event(e);
    EXPECT_EQ(e, (MouseEvent{10, 25, mouse_button::left_released, 12}));
    EXPECT_EQ(m.pointer_column(), 10);
    EXPECT_EQ(m.pointer_row(), 25);
}

TEST(Mouse, HideDropsEventsButKeepsQueuedOnes) {
    Mouse m;
    m.set_driver_present(true);
    m.initialise();
    m.on_event(0, 0, mouse_button::left_pressed, 0);
    m.hide();
    m.on_event(8, 8, mouse_button::left_released, 0);
    m.on_motion(16, 16);
    EXPECT_EQ(m.events_pending(), 1);
    EXPECT_EQ(m.pointer_row(), 3); // the position is still followed
    m.show();
    m.on_event(8, 8, mouse_button::right_pressed, 0);
    EXPECT_EQ(m.events_pending(), 2);
}

// Places the pointer at the top of a row. The new row count is set before the rescale, which needs
// it as the limit for the result.
int row_after_rescale(int row, bool to_25_rows, int rows_after) {
    Mouse m;
    m.set_driver_present(true);
    m.initialise();
    m.on_motion(0, (row - 1) * units_per_cell);
    m.set_row_count(rows_after);
    m.rescale(to_25_rows);
    return m.pointer_row();
}

// Going to the tall screen doubles the position, except that 192, the last of 25 rows, becomes
// 392, row 50. Row 10 is 72, then 144, which is row 19. Row 24 would become 47 and is held at 30.
TEST(Mouse, RescaleArithmetic) {
    EXPECT_EQ(rescaled_vertical(192, false), 392);
    EXPECT_EQ(rescaled_vertical(72, false), 144);
    EXPECT_EQ(rescaled_vertical(392, true), 196);
    struct Case {
        int row;
        bool to_25;
        int rows_after, expected;
    } cases[] = {
        {25, false, 50, 50}, // the key bar stays the key bar
        {10, false, 50, 19}, {1, false, 50, 1},   {50, true, 25, 25}, {49, true, 25, 25},
        {2, true, 25, 1},    {25, false, 43, 43}, // kept on a screen of fewer rows
        {24, false, 30, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_after_rescale(c.row, c.to_25, c.rows_after), c.expected)
            << c.row << (c.to_25 ? " to 25" : " to tall");
}

} // namespace
} // namespace sondrix
