/*
 * Reads a whole log or a whole input file into memory, with a ceiling on input that has no size of
 * its own. The loadLog overloads share one path: open, read into a local log, and move it to the
 * caller only on success, so a failure leaves the caller's log as it was. The raw reader treats
 * its bytes the same way. Both turn a refused opening into a cause through openFailureCause, and
 * ask the file itself about a failed read.
 */
#include "loadlog.h"

#include "readablefile.h"
#include "recordfile.h"

namespace {

// Passes reads through until limit bytes have gone by, then fails, so that
// an endless pipe ends the read instead of filling memory.
class CappedInput : public QIODevice
{
public:
    // Holds the source by reference, so the source must outlive it. Unbuffered, so that QIODevice
    // adds no second buffer in front of readData.
    CappedInput(QIODevice &source, qint64 limit) : m_source(source), m_left(limit)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // Being sequential makes ArchiveReader treat the size as unknown and check claimed lengths
    // against the cap.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_left == 0) {
            // One more byte tells an input of exactly the limit from a longer one.
            char probe;
            // With a limit of 10, a source of 10 bytes gives 0 here, a normal end; one of 11
            // yields a byte and the read fails.
            return m_source.read(&probe, 1) == 0 ? 0 : -1;
        }
        const qint64 got = m_source.read(data, std::min(maxSize, m_left));
        if (got > 0)
            m_left -= got;
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_source;
    qint64 m_left;
};

RecordStatus load(const QString &path, MealLog &log, bool *wasOpened, const KeepEntry &keep = {})
{
    const ReadableFile opened = openReadable(path);
    // Set before any return, so it stays true when the file opened but its contents could not be
    // read.
    if (wasOpened)
        *wasOpened = opened.ok();
    if (!opened.ok())
        return {openFailureCause(opened, path), path};
    QFile &file = *opened.file;
    // An empty regular file counts as an empty log, not as a record file cut short; a pipe without
    // bytes still goes to readRecords.
    if (opened.kind == ReadableFile::Regular && file.size() == 0) {
        log.clear();
        return {};
    }
    MealLog read;
    RecordStatus status;
    if (opened.kind == ReadableFile::Pipe) {
        CappedInput input(file, kUnsizedInputCap);
        status = readRecords(input, read, keep);
    } else {
        status = readRecords(file, read, keep);
    }
    if (!status.ok()) {
        // The reader knows only that the device failed; the file's own error may tell why.
        if (status.error == RecordError::FileGeneric)
            status.error = recordError(classifyIoFailure(file));
        status.path = path;
        return status;
    }
    log = std::move(read);
    return {};
}

} // namespace

RecordError openFailureCause(const ReadableFile &opened, const QString &path)
{
    switch (opened.kind) {
    case ReadableFile::NotFound:
        return recordError(classifyOpenFailure(path, false));
    case ReadableFile::Deleted:
        return RecordError::FileNotFound;
    case ReadableFile::BadPath:
        return RecordError::BadPath;
    case ReadableFile::AccessDenied:
        // The system's causes the messages tell apart; any other refusal
        // is shown as access denied.
        if (const RecordError cause = recordError(fileErrorFromSystem(opened.systemError));
            cause != RecordError::FileGeneric)
            return cause;
        return RecordError::AccessDenied;
    default:
        return RecordError::AccessDenied;
    }
}

RecordStatus readInputFile(const QString &path, QByteArray &bytes)
{
    const ReadableFile opened = openReadable(path);
    if (!opened.ok())
        return {openFailureCause(opened, path), path};
    QFile &file = *opened.file;
    // A pipe has no size to ask for; -1 passes the limit check and selects growth by chunks.
    const qint64 size = opened.kind == ReadableFile::Regular ? file.size() : -1;
    if (size > kUnsizedInputCap)
        return {RecordError::FileGeneric, path};
    CappedInput input(file, kUnsizedInputCap);
    // A file's bytes go into one block of their size, read in one go; a
    // pipe's grow as they arrive.
    constexpr qsizetype kPipeChunk = 1024 * 1024;
    QByteArray read;
    // The spare byte leaves room for the read that finds the end: a 100-byte file fills 100 of
    // 101, and the next read returns 0 without the block growing.
    read.reserve(size >= 0 ? size + 1 : kPipeChunk);
    for (;;) {
        const qsizetype before = read.size();
        const qsizetype room = read.capacity() > before ? read.capacity() - before : kPipeChunk;
        read.resize(before + room);
        const qint64 got = input.read(read.data() + before, room);
        if (got < 0)
            return {recordError(classifyIoFailure(file)), path};
        // Cuts off the part the read did not fill, so the size is again the count of real bytes.
        read.resize(before + got);
        if (got == 0)
            break;
    }
    bytes = std::move(read);
    return {};
}

RecordStatus loadLog(const QString &path, MealLog &log, bool *wasOpened)
{
    return load(path, log, wasOpened);
}

RecordStatus loadLog(const QString &path, MealLog &log, const KeepEntry &keep)
{
    return load(path, log, nullptr, keep);
}

LoadedLog loadLog(const QString &path)
{
    LoadedLog loaded;
    loaded.status = load(path, loaded.log, &loaded.opened);
    return loaded;
}
