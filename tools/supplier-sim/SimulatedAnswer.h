#pragma once

#include <QByteArray>
#include <QMetaType>
#include <chrono>
#include <optional>

// How a simulator answers a kind of request when a test or the demo wants something other than its
// normal answer: another status or body, a late answer, no answer at all, or an oversized body.
struct SimulatedAnswer {
    int status = 200;
    // The normal answer's body when absent.
    std::optional<QByteArray> body;
    std::chrono::milliseconds delay{0};
    // Never answered while the simulator lives.
    bool stalls = false;
    // When above 0, the body is this many bytes of an unfinished JSON document.
    qint64 hugeBodyBytes = 0;

    [[nodiscard]] static SimulatedAnswer httpStatus(int status)
    {
        SimulatedAnswer answer;
        answer.status = status;
        return answer;
    }

    [[nodiscard]] static SimulatedAnswer withBody(QByteArray body)
    {
        SimulatedAnswer answer;
        answer.body = std::move(body);
        return answer;
    }

    [[nodiscard]] static SimulatedAnswer malformed()
    {
        return withBody(QByteArrayLiteral("{\"DATA\": [{\"brand\": "));
    }

    [[nodiscard]] static SimulatedAnswer huge(qint64 bytes)
    {
        SimulatedAnswer answer;
        answer.hugeBodyBytes = bytes;
        return answer;
    }

    [[nodiscard]] static SimulatedAnswer stalled()
    {
        SimulatedAnswer answer;
        answer.stalls = true;
        return answer;
    }

    [[nodiscard]] SimulatedAnswer delayedBy(std::chrono::milliseconds by) const
    {
        SimulatedAnswer answer = *this;
        answer.delay = by;
        return answer;
    }
};

// Tests pass answers as data rows.
Q_DECLARE_METATYPE(SimulatedAnswer)
