#pragma once
// The program's publishing of closed days (points/publish.h) in the background: a worker thread
// with its own database connection, so neither the new day nor the window ever waits for the
// network. A run starts at the program's start and after each new day's archive; a request made
// while a run goes is kept and starts one more run when it ends. Everything the window sees (the
// number of days waiting, the last failure) changes on the window thread, through queued calls.
//
// A failed run writes one journal entry (the entries are short: the full reason is lastError())
// and leaves its days pending for the next start or new day.
//
// A thread rather than a child torgal-base process: the journal of the open base must only be
// written by the program holding it, the status needs the count as it changes, and the program
// does not depend on finding the tool installed beside it.

#include "data/services.h"
#include "points/publish.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace torgal {

class EventOptions;

class Publisher : public QObject {
    Q_OBJECT
public:
    Publisher(Services& services, const EventOptions& options, QObject* parent = nullptr);
    // Stops between days, cancels the statement running and waits for the worker.
    ~Publisher() override;

    // Starts a run with the base's current [Publish] settings (or notes one for after the run
    // going on). Does nothing but clear the state when the base does not publish.
    void request();

    bool enabled() const { return enabled_; }
    bool running() const { return running_; }
    // Days waiting, as last counted; -1 before the first count.
    int pending() const { return pending_; }
    // The last run's failure, empty after a run that published everything.
    const QString& lastError() const { return lastError_; }

    // The status bar's text: empty when the base does not publish.
    QString statusText() const;

    // Waits until no run goes and none is requested (tests), processing the queued calls.
    void waitIdle();

signals:
    void stateChanged();

private:
    void start(const QString& baseDir, const points::PublishSettings& settings);
    void finished(const points::PublishResult& result);

    Services& services_;
    const EventOptions& options_;
    bool enabled_ = false;
    bool running_ = false;
    bool again_ = false;
    int pending_ = -1;
    QString lastError_;

    std::thread worker_;
    std::atomic_bool stop_{false};
    std::mutex dbMutex_;
    points::Connection* db_ = nullptr;
};

// The journal entry of a failed run (the journal's event field holds 50 characters).
QString publishFailureEntry(int remaining);

} // namespace torgal
