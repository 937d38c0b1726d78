#include "utils/heap_release.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// Large replies that arrive in one turn of the event loop cost one release
// after it; small ones none.
TEST(HeapRelease, LargeRepliesOfOneTurnAreReleasedOnceAfterIt)
{
    const auto turn = [] { QCoreApplication::processEvents(); };
    turn();
    const int before = HeapRelease::releases();
    HeapRelease::afterLargeReply(HeapRelease::kLargeReply - 1);
    turn();
    EXPECT_EQ(HeapRelease::releases(), before);

    for (int i = 0; i < 3; ++i)
        HeapRelease::afterLargeReply(HeapRelease::kLargeReply * (i + 1));
    EXPECT_EQ(HeapRelease::releases(), before) << "not while the rows are still being read";
    turn();
    EXPECT_EQ(HeapRelease::releases(), before + 1);

    HeapRelease::afterLargeReply(HeapRelease::kLargeReply);
    turn();
    EXPECT_EQ(HeapRelease::releases(), before + 2);
}

// A release asked for while a reading holds it comes once, at the turn after
// the last hold ends, and not before.
TEST(HeapRelease, AHeldReleaseComesWhenTheLastHoldEnds)
{
    const auto turn = [] { QCoreApplication::processEvents(); };
    turn();
    const int before = HeapRelease::releases();
    {
        HeapRelease::Hold outer;
        {
            HeapRelease::Hold inner;
            HeapRelease::afterLargeReply(HeapRelease::kLargeReply);
            turn();
            HeapRelease::afterLargeReply(HeapRelease::kLargeReply);
            turn();
        }
        EXPECT_EQ(HeapRelease::releases(), before) << "not while a reading still holds it";
    }
    EXPECT_EQ(HeapRelease::releases(), before);
    turn();
    EXPECT_EQ(HeapRelease::releases(), before + 1);
    { HeapRelease::Hold nothingAsked; }
    turn();
    EXPECT_EQ(HeapRelease::releases(), before + 1);
}
