#include "EqImport.h"

#include "EqBandSnap.h"
#include "EqFilterText.h"

#include <algorithm>

namespace EqImport {

namespace {

using Kind = EqMessage::Kind;

QString ordinal(int n)
{
    const int lastTwo = n % 100;
    const char *suffix = "th";
    if (lastTwo < 11 || lastTwo > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

EqImportResult refused(const ProgramImage &image, QList<EqMessage> messages)
{
    EqImportResult r;
    r.outcome = EqImportResult::Outcome::Refused;
    r.image = image;
    r.messages = std::move(messages);
    return r;
}

} // namespace

EqImportResult apply(const ProgramImage &image, const EqChannel &channel, const EqFilterList &filters)
{
    QList<EqMessage> messages = filters.messages;
    if (filters.refused())
        return refused(image, messages);
    if (filters.filterLines == 0) {
        messages.prepend(
            EqMessage{0, Kind::Refused, QStringLiteral("the text has no Filter lines: it is not a filter text")});
        return refused(image, messages);
    }
    const int count = channel.bandCount();
    if (filters.filters.size() > count) {
        const EqFilter &extra = filters.filters[count];
        messages.append(
            EqMessage{extra.line, Kind::Refused,
                      QStringLiteral("a %1 filter, but %2 has %3 bands (the text has %4 filters switched on)")
                          .arg(ordinal(count + 1), channel.name())
                          .arg(count)
                          .arg(filters.filters.size())});
        std::stable_sort(messages.begin(), messages.end(),
                         [](const EqMessage &a, const EqMessage &b) { return a.line < b.line; });
        return refused(image, messages);
    }

    EqImportResult r;
    r.image = image;
    for (int b = 0; b < count; ++b) {
        PeqBand band = channel.band(image, b);
        if (b < filters.filters.size()) {
            band = EqBandSnap::snap(filters.filters[b], band, &messages);
            ++r.imported;
        } else {
            band.type = EqBandType::None;
        }
        channel.setBand(r.image, b, band);
    }

    std::stable_sort(messages.begin(), messages.end(),
                     [](const EqMessage &a, const EqMessage &b) { return a.line < b.line; });
    QList<EqMessage> head;
    const QString link = channel.linkNote(image);
    if (!link.isEmpty())
        head.append(EqMessage{0, Kind::Note, link});
    if (channel.equaliserOff(image))
        head.append(EqMessage{0, Kind::Note,
                              QStringLiteral("the equaliser of %1 is switched off (PEQ OFF): its bands sound only "
                                             "after PEQ ON")
                                  .arg(channel.name())});
    r.messages = head + messages;

    for (const EqMessage &m : r.messages)
        if (m.kind == Kind::Snapped || m.kind == Kind::Ignored)
            r.outcome = EqImportResult::Outcome::Snapped;
    return r;
}

EqImportResult importText(const ProgramImage &image, const EqChannel &channel, const QString &text)
{
    return apply(image, channel, EqFilterText::parse(text));
}

} // namespace EqImport
