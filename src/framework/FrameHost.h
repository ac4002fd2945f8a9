#pragma once
// What a table window asks of the frame it lives in. The main window
// implements it; windows reach it through FrameHost() so that the framework
// never depends on the main window itself.

class QMdiArea;
class QString;
class QMdiSubWindow;
class QWidget;

class TFrameHost {
public:
    virtual ~TFrameHost() = default;
    // Shows w as a child window of the frame, active and on top.
    virtual QMdiSubWindow* AddChildWindow(QWidget* w) = 0;
    // The working area that holds the child windows.
    virtual QMdiArea* WorkingArea() const = 0;
    // Runs the frame's command of that name ("OpenMaterial", "Preview") as
    // if the user chose it; false when there is no such command or it is
    // disabled.
    virtual bool TriggerCommand(const QString& name) = 0;
};

// Null while no frame is registered (tests that build a window alone).
TFrameHost* FrameHost();
void SetFrameHost(TFrameHost* host);
