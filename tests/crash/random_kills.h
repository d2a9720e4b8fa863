#pragma once
// Runs a crash test's helper and kills it (SIGKILL) at a random moment of its work. The first run
// measures the window: how long the helper takes from being ready until its output shows enough
// work done; every later run is killed at a random moment within that window after it is ready.

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <random>

namespace torgal::crash {

struct KilledRun {
    QByteArray out;  // what the helper printed before it died
    QString failure; // why the run proves nothing: it did not start, did nothing or ended by itself
};

class RandomKills {
public:
    RandomKills(QString helper, std::mt19937& rng) : helper_(std::move(helper)), rng_(rng) {}

    // `ready`: the line part printed when the work begins (empty: the process start counts);
    // `enough`: the first run's measure of work done.
    KilledRun run(const QStringList& args, const QByteArray& ready,
                  const std::function<bool(const QByteArray&)>& enough) {
        KilledRun result;
        QProcess child;
        child.start(helper_, args);
        if (!child.waitForStarted()) {
            result.failure = child.errorString();
            return result;
        }
        auto readUntil = [&](const std::function<bool(const QByteArray&)>& done) {
            QElapsedTimer started;
            started.start();
            while (!done(result.out) && started.elapsed() < 30000 && child.state() == QProcess::Running) {
                child.waitForReadyRead(20);
                result.out += child.readAllStandardOutput();
            }
            return done(result.out);
        };
        if (!ready.isEmpty() && !readUntil([&](const QByteArray& out) { return out.contains(ready); }))
            result.failure = QStringLiteral("the helper never got ready: ");
        else if (windowMs_ == 0) {
            QElapsedTimer started;
            started.start();
            const bool done = readUntil(enough);
            windowMs_ = std::max<qint64>(started.elapsed(), 1);
            if (!done)
                result.failure = QStringLiteral("the helper does nothing: ");
        } else if (child.waitForFinished(int(std::uniform_int_distribution<qint64>(0, windowMs_)(rng_)))) {
            result.failure = QStringLiteral("the helper ended by itself: ");
        }
        if (!result.failure.isEmpty())
            result.failure += QString::fromLocal8Bit(child.readAllStandardError());
        child.kill();
        child.waitForFinished();
        result.out += child.readAllStandardOutput();
        return result;
    }

    // How long the first run took to do enough, in milliseconds.
    qint64 windowMs() const { return windowMs_; }

private:
    QString helper_;
    std::mt19937& rng_;
    qint64 windowMs_ = 0;
};

// The first word of the helper's last "WORD N" line: what it had done last; "start" when nothing.
inline QString lastStep(const QByteArray& out) {
    QString last = QStringLiteral("start");
    for (const QByteArray& line : out.split('\n'))
        if (line.count(' ') == 1)
            last = QString::fromLatin1(line.split(' ')[0]);
    return last;
}

} // namespace torgal::crash
