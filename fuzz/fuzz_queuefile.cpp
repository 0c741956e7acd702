// The queue file, read at every start of the window from a file that may be
// damaged or written by anyone. Whatever its content: reading never fails
// in any other way than by naming a problem; a file that cannot be used
// gives no tasks and is put aside; one that can gives tasks that are never
// "Converting" or "Paused", and that written out and read back come back
// exactly as they were.

#include "FuzzCheck.h"
#include "core/tasks/QueueFile.h"
#include "core/tasks/TaskRecord.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QStringList Texts(const ltvItemData& task)
{
    QStringList texts;
    for (int index = -1; index < TaskFieldCount; ++index)
        texts << TaskField(task, index);
    return texts;
}

QList<QStringList> Texts(const QList<ltvItemData>& tasks)
{
    QList<QStringList> all;
    for (const ltvItemData& task : tasks)
        all << Texts(task);
    return all;
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Queue.ini"));
    const QString damaged = DamagedQueueFilePath(path);
    QFile::remove(damaged);
    const QByteArray bytes = FuzzBytes(data, size);
    FUZZ_CHECK(Write(path, bytes), "cannot write the input into " + path);

    // Every input exists, except those whose name says otherwise.
    const auto exists = [](const QString& input) { return !input.contains(QStringLiteral("gone")); };
    const QueueReading reading = ReadQueueFile(path, exists);
    if (!reading.problem.isEmpty()) {
        FUZZ_CHECK(reading.tasks.isEmpty(), "tasks from a damaged file: " + reading.problem);
        FUZZ_CHECK(!QFile::exists(path) && QFile::exists(damaged), "a damaged file not put aside: " + reading.problem);
        return 0;
    }
    FUZZ_CHECK(QFile::exists(path) && !QFile::exists(damaged), "a usable file was put aside");
    for (const ltvItemData& task : reading.tasks) {
        FUZZ_CHECK(task.Status != QStringLiteral("Converting") && task.Status != QStringLiteral("Paused"),
                   "a task comes back as running: " + task.FileName);
        FUZZ_CHECK(exists(task.FileName), "a task whose input has gone: " + task.FileName);
    }

    WriteQueueFile(path, reading.tasks);
    const QueueReading again = ReadQueueFile(path, exists);
    FUZZ_CHECK(again.problem.isEmpty(), "the program's own queue file is refused: " + again.problem);
    FUZZ_CHECK(Texts(again.tasks) == Texts(reading.tasks), "tasks changed on the way through the file");
    return 0;
}
