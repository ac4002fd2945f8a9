#pragma once
// The timesheet's hours editor: it looks at what was typed before the kit
// writes it, on leaving it and on Enter.

#include <kit/grid/DbEdit.h>

#include <functional>

class THoursEdit : public kit::DbEdit {
public:
    using kit::DbEdit::DbEdit;
    // Run before the typed text is written.
    void setBeforeLeave(std::function<void()> check) { m_beforeLeave = std::move(check); }

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::function<void()> m_beforeLeave;
};
