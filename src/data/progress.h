#pragma once
// A progress gauge that long loads advance (the wait window's gauge at start-up).

namespace torgal {

class Progress {
public:
    virtual ~Progress() = default;
    virtual int maximum() const = 0;
    virtual void setMaximum(int max) = 0;
    virtual int position() const = 0;
    virtual void setPosition(int pos) = 0;
    // Lets pending window messages be processed so the gauge paints.
    virtual void processEvents() = 0;
};

// A gauge nobody sees (tests, tools).
class NullProgress final : public Progress {
public:
    int maximum() const override { return max_; }
    void setMaximum(int max) override { max_ = max; }
    int position() const override { return pos_; }
    void setPosition(int pos) override { pos_ = pos; }
    void processEvents() override { ++events_; }
    int eventsProcessed() const { return events_; }

private:
    int max_ = 100;
    int pos_ = 0;
    int events_ = 0;
};

} // namespace torgal
