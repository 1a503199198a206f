/*
 * Makes directories that refuse writes and undoes this on destruction. Each constructor tries its
 * means through a system call or an outside command and records whether it worked; the destructor
 * reads that record to know what to take back.
 */
#include "support/UnwritableDirectory.h"

#include <QFile>
#include <QProcess>
#include <unistd.h>

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False also covers a program that does not start or runs longer than ten seconds.
    return process.waitForFinished(10'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Whether a file can be made in the directory right now.
bool writable(const QString& path)
{
    QFile probe(path + QStringLiteral("/.write-probe"));
    if (!probe.open(QIODevice::WriteOnly))
        return false;
    probe.close();
    probe.remove();
    return true;
}

} // namespace

ReadOnlyDirectory::ReadOnlyDirectory(QString path)
    : m_path(std::move(path))
{
    if (geteuid() != 0) {
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    } else {
        m_immutable = run(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path});
    }
    // A real attempt to create a file decides, not the result of the step above.
    m_active = !writable(m_path);
}

ReadOnlyDirectory::~ReadOnlyDirectory()
{
    // The attribute goes first: while it is set, the permissions cannot be changed.
    if (m_immutable)
        run(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

FullDirectory::FullDirectory(QString path)
    : m_path(std::move(path))
{
    m_mounted =
        run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=256k"), QStringLiteral("tmpfs"), m_path});
}

FullDirectory::~FullDirectory()
{
    if (m_mounted)
        run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
}

void FullDirectory::fill()
{
    QFile filler(m_path + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    // The 256 KiB hold at most 64 such blocks, far fewer writes than going byte by byte from the
    // start.
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // The last partial block: byte by byte until the file system refuses.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    filler.close();
}
