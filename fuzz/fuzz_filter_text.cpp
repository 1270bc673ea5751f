// Fuzzes a filter text as an equaliser import reads it: the bytes of the
// file decoded (byte order marks, UTF-16 by its zero bytes, UTF-8, Latin-1)
// and parsed, then put into the bands of an input and an output. A text
// is either refused, leaving the program as it was, or every filter that
// comes out holds finite values a band can take.

#include "files/EqChannel.h"
#include "files/EqExport.h"
#include "files/EqFilterText.h"
#include "files/EqImport.h"
#include "model/ProgramImage.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void broken(const char *what)
{
    std::fprintf(stderr, "fuzz_filter_text: %s\n", what);
    std::abort();
}

void checkFilters(const EqFilterList &list, int lineCount)
{
    for (const EqFilter &f : list.filters) {
        if (!std::isfinite(f.frequencyHz) || !(f.frequencyHz > 0.0))
            broken("a filter without a finite frequency above 0 Hz");
        if (f.gainDb && !std::isfinite(*f.gainDb))
            broken("a filter with a gain that is not finite");
        if (f.q && (!std::isfinite(*f.q) || !(*f.q > 0.0)))
            broken("a filter with a Q that is not finite and above 0");
        if (f.line < 1 || f.line > lineCount)
            broken("a filter on a line the text does not have");
    }
    for (const EqMessage &m : list.messages) {
        if (m.line < 0 || m.line > lineCount)
            broken("a message about a line the text does not have");
        if (m.text.isEmpty())
            broken("a message without a text");
    }
}

void importInto(const EqChannel &channel, const EqFilterList &list)
{
    ProgramImage before;
    before.resetToDefaults();
    const EqImportResult r = EqImport::apply(before, channel, list);
    if (r.outcome == EqImportResult::Outcome::Refused) {
        if (!(r.image == before))
            broken("a refused text changed the program");
        return;
    }
    if (r.imported > channel.bandCount())
        broken("more filters imported than the channel has bands");
    ProgramImage checked = r.image;
    QList<RangeCorrection> corrections;
    checked.checkRanges(&corrections);
    for (const RangeCorrection &c : corrections)
        if (!c.kept)
            broken("an imported band is out of range");

    // What the bands hold now is itself a filter text that reads back.
    const QString text = EqExport::text(r.image, channel, EqFormat::Rew, QStringLiteral("fuzz"));
    if (EqFilterText::parse(text).refused())
        broken("the export of imported bands is refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const EqFilterList list = EqFilterText::read(bytes);
    const TextDecoding::Text text = EqFilterText::decode(bytes);
    const int lineCount
        = text.ok() ? int(text.text.count(QLatin1Char('\n')) + text.text.count(QLatin1Char('\r'))) + 1 : text.badLine;
    if (!text.ok() && (!list.refused() || list.messages.size() != 1 || list.messages[0].line != text.badLine))
        broken("a text that does not decode was not refused on its bad line");
    checkFilters(list, lineCount);
    importInto(EqChannel::input(0), list);
    importInto(EqChannel::output(2), list);
    return 0;
}
