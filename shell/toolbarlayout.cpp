/*
 * Picks the toolbar layout: captioned 48×36 buttons above 774 pixels of width, icon-only 25×25
 * buttons otherwise.
 */
#include "shell/toolbarlayout.h"

namespace orvix {

ToolbarLayout toolbarLayoutForWidth(int windowWidth)
{
    if (windowWidth > 774)
        return {true, 48, 36, 44};
    return {false, 25, 25, 30};
}

} // namespace orvix
