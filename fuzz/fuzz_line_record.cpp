// Fuzzes the text of a line record (corvane-sim --replay reads it from any
// file): the reader, and the way back: every entry it reads, written again
// and read, gives the same bytes; any bytes escaped and read give themselves.

#include "link/LineRecordFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_line_record: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray back;
    QString problem;
    if (!LineRecordFormat::unescape(LineRecordFormat::escape(input), &back, &problem) || back != input)
        broken("escaped bytes do not read back as themselves");

    LineRecordFormat::Record record;
    if (!LineRecordFormat::parse(input, &record, &problem)) {
        if (problem.isEmpty())
            broken("a refused record without a reason");
        return 0;
    }
    QByteArray again = LineRecordFormat::headerLine(record.writer, record.started);
    for (const LineRecordFormat::Entry &e : std::as_const(record.entries))
        again += LineRecordFormat::entryLine(e);
    LineRecordFormat::Record reread;
    if (!LineRecordFormat::parse(again, &reread, &problem))
        broken("a record written again cannot be read");
    if (reread.entries.size() != record.entries.size())
        broken("a record written again has other entries");
    for (qsizetype i = 0; i < record.entries.size(); ++i) {
        const LineRecordFormat::Entry &a = record.entries[i];
        const LineRecordFormat::Entry &b = reread.entries[i];
        if (a.bytes != b.bytes || a.direction != b.direction || a.link != b.link || a.elapsedMs != b.elapsedMs
            || a.wallClock != b.wallClock)
            broken("an entry written again reads differently");
    }
    return 0;
}
