#pragma once
// The display that the replication run moves while it replays: the main window's
// progress bar, or any other. The run calls it on the main thread only.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;

    virtual void SetVisible(bool visible) = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    virtual int Position() const = 0;
    // Paints the bar now rather than with the next pass of the event loop.
    virtual void Repaint() = 0;
};
