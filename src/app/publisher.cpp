/*
 * Runs the publishing of pending days on one worker thread at a time and carries its progress back
 * to the object's own thread. request() reads the base's settings and either clears the state or
 * calls start(), which joins the previous worker and launches a new one. The worker posts the
 * first waiting count, each progress count and the result as queued calls, and finished() records
 * them, journals a failure that was not cancelled and replays a request that came in meanwhile.
 * stop_, db_ and dbMutex_ are the state the worker shares with the destructor.
 */
#include "app/publisher.h"

#include "data/errors.h"
#include "points/pg.h"
#include "sheet/journal.h"

#include <QCoreApplication>
#include <QThread>

namespace torgal {

QString publishFailureEntry(int remaining) {
    return QStringLiteral("Публикация не удалась, ждут дней: %1").arg(remaining);
}

Publisher::Publisher(Services& services, const EventOptions& options, QObject* parent)
    : QObject(parent), services_(services), options_(options) {}

Publisher::~Publisher() {
    // stop_ is set first so that publishPending can stop between days. The cancel runs under the
    // same mutex the connected hook uses, so db_ is not replaced during it. The join comes last,
    // so the worker has ended before the members go.
    stop_ = true;
    {
        std::lock_guard lock(dbMutex_);
        if (db_)
            db_->cancel();
    }
    if (worker_.joinable())
        worker_.join();
}

void Publisher::request() {
    // A call during a run only sets again_, and finished() calls request() once more, so several
    // calls during one run give a single extra run.
    if (running_) {
        again_ = true;
        return;
    }
    const points::PublishSettings settings = points::readPublishSettings(services_.locations);
    enabled_ = settings.enabled();
    if (!enabled_) {
        // With publishing off the count becomes 0 rather than -1, and statusText() returns empty
        // because enabled_ is false.
        pending_ = 0;
        lastError_.clear();
        emit stateChanged();
        return;
    }
    start(services_.locations.baseDir(), settings);
}

void Publisher::start(const QString& baseDir, const points::PublishSettings& settings) {
    if (worker_.joinable())
        worker_.join(); // the last run's thread has ended: finished() is queued after its work
    running_ = true;
    stop_ = false;
    emit stateChanged();
    // baseDir and settings are captured by value, so the thread keeps its own copies after start()
    // returns.
    worker_ = std::thread([this, baseDir, settings] {
        points::PublishHooks hooks;
        hooks.stop = &stop_;
        hooks.connected = [this](points::Connection* db) {
            std::lock_guard lock(dbMutex_);
            db_ = db;
        };
        hooks.progress = [this](int remaining) {
            QMetaObject::invokeMethod(
                this,
                [this, remaining] {
                    pending_ = remaining;
                    emit stateChanged();
                },
                Qt::QueuedConnection);
        };
        // The count before the first connection, so the status shows the days at once.
        const int waiting = int(points::pendingDays(baseDir, settings).size());
        QMetaObject::invokeMethod(
            this,
            [this, waiting] {
                pending_ = waiting;
                emit stateChanged();
            },
            Qt::QueuedConnection);
        points::PublishResult result = points::publishPending(baseDir, settings, hooks);
        // The result is copied into the queued functor. It is posted after the count calls from
        // the same thread, so finished() runs after them on the object's thread.
        QMetaObject::invokeMethod(
            this, [this, result] { finished(result); }, Qt::QueuedConnection);
    });
}

void Publisher::finished(const points::PublishResult& result) {
    running_ = false;
    pending_ = result.remaining;
    lastError_ = points::failureText(result);
    // A run that reports itself as cancelled keeps its failure text for lastError() but is not
    // journalled.
    if (!lastError_.isEmpty() && !result.cancelled) {
        try {
            LogEvent(services_, options_, events::NewDay.option, publishFailureEntry(result.remaining));
        } catch (const Error&) {
            // a journal that cannot be written does not stop the program; the status still tells
        }
    }
    emit stateChanged();
    // The replay rereads the settings, so a change made during the run takes effect in the extra
    // run.
    if (again_) {
        again_ = false;
        request();
    }
}

QString Publisher::statusText() const {
    if (!enabled_)
        return {};
    // For example, 3 days waiting during a run reads "Публикация: ждут дней: 3". Before the first
    // count (-1) or at 0, the run shows the plain text.
    if (running_)
        return pending_ > 0 ? QStringLiteral("Публикация: ждут дней: %1").arg(pending_) : QStringLiteral("Публикация…");
    if (pending_ > 0)
        return QStringLiteral("Не опубликовано дней: %1").arg(pending_);
    return QStringLiteral("Все дни опубликованы");
}

void Publisher::waitIdle() {
    // processEvents delivers the worker's queued calls, including finished(), which clears
    // running_ and may start the noted run. The short sleep happens only while a run goes.
    while (running_ || again_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (running_)
            QThread::msleep(5);
    }
}

} // namespace torgal
