#pragma once

class QTabBar;

namespace kit {

// Less room on each side of a tab's caption than the style gives, so that a
// row of long captions fits without scroll arrows where the style's own
// padding would need them. sidePadding: pixels on each side of the text.
// Only this bar changes; its look stays the style's.
void setCompactTabs(QTabBar* bar, int sidePadding = 6);

} // namespace kit
