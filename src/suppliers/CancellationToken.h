#pragma once

#include <QObject>

// Lets the one who started a request abort it while it is in flight. A request that sees its token
// cancelled, before or during the exchange, ends with a cancellation TransportError.
class CancellationToken : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] bool isCancelled() const { return m_cancelled; }

    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};
