#pragma once

// A real limit on thread starts: RLIMIT_NPROC, which counts every thread of
// the user in every process and never binds root, so root becomes nobody
// first. False where that cannot be had.
#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

// From now on at most `more` threads more start in this process (fewer
// when other processes of the same user start theirs).
inline bool LimitThreadStarts(int more)
{
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
        return false;
    const QString uid = QString::number(getuid());
    long long threads = 0;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        (void)pid.toLongLong(&number);
        if (!number) // "self" and "thread-self" are this process again
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        bool ours = false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 1 && fields[0] == "Uid:")
                ours = fields[1] == uid.toLatin1(); // the real one counts
            if (ours && fields.size() > 1 && fields[0] == "Threads:")
                threads += fields[1].toLongLong();
        }
    }
    const rlimit limit{rlim_t(threads + more), rlim_t(threads + more)};
    return threads > 0 && setrlimit(RLIMIT_NPROC, &limit) == 0;
}
