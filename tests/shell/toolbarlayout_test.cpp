// The toolbar's layout for a window width.
#include "shell/toolbarlayout.h"

#include <gtest/gtest.h>

using namespace orvix;

// The boundary sits between 774 and 775: at 775 the bar shows captions with 48 by 36 buttons in a
// 44-high bar, and at 774 it drops them for 25 by 25 buttons in a 30-high bar.
TEST(Toolbar, CaptionsOnlyWhenWiderThan774)
{
    const ToolbarLayout wide = toolbarLayoutForWidth(775);
    EXPECT_TRUE(wide.captions);
    EXPECT_EQ(wide.buttonWidth, 48);
    EXPECT_EQ(wide.buttonHeight, 36);
    EXPECT_EQ(wide.barHeight, 44);
    const ToolbarLayout narrow = toolbarLayoutForWidth(774);
    EXPECT_FALSE(narrow.captions);
    EXPECT_EQ(narrow.buttonWidth, 25);
    EXPECT_EQ(narrow.buttonHeight, 25);
    EXPECT_EQ(narrow.barHeight, 30);
}
