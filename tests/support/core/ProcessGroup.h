#pragma once

#include <QDir>
#include <QFile>
#include <QList>

// What /proc tells of the processes of one process group, for the checks of
// pausing. A pause stops the whole group, and whether the run is held is a
// question about every process in it, not about its leader alone: a shell
// caught between vfork and exec cannot stop until its child has, and waits
// in state D while that child sits stopped in T.
namespace ProcessGroup {

struct Member {
    qint64 pid = -1;
    qint64 parent = -1;
    qint64 group = -1;
    char state = '?';
    // Processor time used, user and system, in clock ticks.
    qint64 cpuTicks = 0;
};

// The fields of /proc/PID/stat after the command name, which is in
// parentheses and may hold blanks or parentheses itself.
inline bool ReadMember(qint64 pid, Member& member)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // state ppid pgrp session tty tpgid flags minflt cminflt majflt cmajflt utime stime
    if (fields.size() < 13 || fields.at(0).isEmpty())
        return false;
    member.pid = pid;
    member.state = fields.at(0).at(0);
    member.parent = fields.at(1).toLongLong();
    member.group = fields.at(2).toLongLong();
    member.cpuTicks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return true;
}

// Every process of the group that has not ended (zombies left out).
inline QList<Member> Members(qint64 group)
{
    QList<Member> members;
    if (group <= 0)
        return members;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        Member member;
        if (isPid && ReadMember(pid, member) && member.group == group && member.state != 'Z' && member.state != 'X')
            members << member;
    }
    return members;
}

namespace Detail {
inline bool Held(const Member& member, const QList<Member>& members, int depth)
{
    if (member.state == 'T' || member.state == 't')
        return true;
    // In D only while it waits for a child of its own (vfork); held when
    // every such child is.
    if (member.state != 'D' || depth > 16)
        return false;
    bool hasChild = false;
    for (const Member& other : members) {
        if (other.parent != member.pid)
            continue;
        hasChild = true;
        if (!Held(other, members, depth + 1))
            return false;
    }
    return hasChild;
}
} // namespace Detail

// True when the group has processes and none of them can run: each is
// stopped, or waits in D on children that are all held.
inline bool IsHeld(qint64 group)
{
    const QList<Member> members = Members(group);
    if (members.isEmpty())
        return false;
    for (const Member& member : members) {
        if (!Detail::Held(member, members, 0))
            return false;
    }
    return true;
}

// True when the group has processes and none of them is stopped.
inline bool IsRunning(qint64 group)
{
    const QList<Member> members = Members(group);
    if (members.isEmpty())
        return false;
    for (const Member& member : members) {
        if (member.state == 'T' || member.state == 't')
            return false;
    }
    return true;
}

// The processor time the group's living processes have used, in clock ticks.
inline qint64 CpuTicks(qint64 group)
{
    qint64 ticks = 0;
    for (const Member& member : Members(group))
        ticks += member.cpuTicks;
    return ticks;
}

} // namespace ProcessGroup
