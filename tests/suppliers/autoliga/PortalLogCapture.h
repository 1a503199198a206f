#pragma once

#include <QLoggingCategory>
#include <QStringList>
#include <cstring>

// Collects the lines written to the portal's log category while it lives; other messages go on to the
// handler that was there before.
class PortalLogCapture {
public:
    PortalLogCapture() { s_previous = qInstallMessageHandler(&PortalLogCapture::handle); }
    ~PortalLogCapture()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    PortalLogCapture(const PortalLogCapture&) = delete;
    PortalLogCapture& operator=(const PortalLogCapture&) = delete;

    [[nodiscard]] QStringList lines() const { return s_lines; }
    // The last line, which most tests ask about; empty when nothing was written.
    [[nodiscard]] QString last() const { return s_lines.isEmpty() ? QString() : s_lines.last(); }
    void clear() { s_lines.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (context.category && std::strcmp(context.category, "korvala.autoliga") == 0 && type == QtInfoMsg)
            s_lines.append(message);
        else if (s_previous)
            s_previous(type, context, message);
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};
