#include "support/FileReplacements.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>
#endif

FileReplacements::FileReplacements(const QString& path)
    : m_name(QFile::encodeName(QFileInfo(path).fileName()))
{
#ifdef Q_OS_LINUX
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(folder);
    m_descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_descriptor >= 0 &&
        inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE) < 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
#endif
}

FileReplacements::~FileReplacements()
{
#ifdef Q_OS_LINUX
    if (m_descriptor >= 0)
        ::close(m_descriptor);
#endif
}

int FileReplacements::count()
{
#ifdef Q_OS_LINUX
    // The kernel merges an event into the one queued before it when the two look alike, cookie aside; the
    // copy each write creates before its rename comes between two renames, so none is merged.
    alignas(inotify_event) char buffer[64 * 1024];
    while (m_descriptor >= 0) {
        const ssize_t length = ::read(m_descriptor, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if ((event->mask & IN_MOVED_TO) && event->len > 0 &&
                std::strcmp(event->name, m_name.constData()) == 0)
                ++m_count;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
#endif
    return m_count;
}
