#pragma once

namespace zp {

class ShellLabel;

// Wraps the label's text and lets it take the height its width needs (a fixed height would
// cap it at one line).
void wrapLines(ShellLabel* label);

} // namespace zp
