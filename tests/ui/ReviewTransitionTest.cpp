/*
 * Checks the side's entry animation in the two modes chosen by QUENDA_REDUCE_MOTION. With the
 * variable set, nothing is added and no margins appear. With it unset, a veil child and a top
 * margin appear, and both are gone within two seconds.
 */
#include "app/ui/ReviewTransition.h"

#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

TEST(ReviewTransitionTest, RisesIntoPlaceUnlessMotionIsReduced) {
    ensureApplication();
    QWidget side;
    side.resize(300, 200);

    qputenv("QUENDA_REDUCE_MOTION", "1");
    ReviewTransition::enter(&side, ReviewTransition::Ground::surface, true);
    EXPECT_TRUE(side.children().isEmpty()) << "nothing covers or moves the side";
    EXPECT_EQ(side.contentsMargins(), QMargins());
    // The variable is cleared so the animated half runs with motion.
    qunsetenv("QUENDA_REDUCE_MOTION");

    ReviewTransition::enter(&side, ReviewTransition::Ground::surface, true);
    ASSERT_EQ(side.children().size(), 1) << "a veil over the side";
    EXPECT_GT(side.contentsMargins().top(), 0) << "the side starts a little low";
    EXPECT_TRUE(QTest::qWaitFor([&] { return side.children().isEmpty(); }, 2000));
    EXPECT_EQ(side.contentsMargins(), QMargins()) << "and ends in place";
}
