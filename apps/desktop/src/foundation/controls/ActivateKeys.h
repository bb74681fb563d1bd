#pragma once

class QKeyEvent;

namespace zp {

// Space, Return and keypad Enter without other modifiers: the keys that press a chip or tick box.
bool isActivateKey(const QKeyEvent* event);

} // namespace zp
