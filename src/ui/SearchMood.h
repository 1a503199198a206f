#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

// The phrase the main screen shows while a search runs. A rotation starts at a random phrase whenever a
// search starts loading and moves to another random phrase every 1.8 s, never to the one already shown;
// any change of the loading state ends the rotation under way.
class SearchMood : public QObject {
    Q_OBJECT

public:
    // A uniformly random index in [0, bound).
    using RandomIndex = std::function<int(int bound)>;

    static constexpr std::chrono::milliseconds defaultInterval{1800};

    explicit SearchMood(QObject* parent = nullptr);

    [[nodiscard]] static const QStringList& phrases();

    [[nodiscard]] int index() const { return m_index; }
    [[nodiscard]] QString phrase() const { return phrases().at(m_index); }
    [[nodiscard]] bool isRotating() const { return m_timer.isActive(); }
    [[nodiscard]] std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

    // For tests: a scripted random source and a shorter wait.
    void setRandomSource(RandomIndex random) { m_random = std::move(random); }
    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }

    // Called on every change of the search's loading state.
    void restart(bool loading);

Q_SIGNALS:
    void indexChanged();

private:
    void advance();
    void setIndex(int index);

    // QTimer measures its interval on the monotonic clock.
    QTimer m_timer;
    RandomIndex m_random;
    int m_index = 0;
};
