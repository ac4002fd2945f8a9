#pragma once

namespace kit {

// Shows the hourglass cursor for its lifetime; the cursor comes back also
// when the guarded code throws. Nests (Qt keeps a stack of override cursors).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set = false;
};

} // namespace kit
