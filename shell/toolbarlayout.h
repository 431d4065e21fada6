#pragma once
// The main toolbar's layout for a window width: captions and button sizes.

namespace orvix {

struct ToolbarLayout {
    bool captions;
    int buttonWidth;
    int buttonHeight;
    int barHeight;
};
ToolbarLayout toolbarLayoutForWidth(int windowWidth);

} // namespace orvix
