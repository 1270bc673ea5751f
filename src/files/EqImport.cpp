/*
 * Turns a parsed filter text into a changed copy of a program image, for one channel. The filters
 * are first snapped one by one into a starting set of bands, the fit then improves on that set or
 * replaces it, and the outcome is written to the image copy inside the result. Preamp and delay
 * follow on the same copy. Each step adds messages, and these are sorted by line at the end and
 * decide whether the outcome is exact or snapped. A refusal leaves before anything is written, so
 * its result carries the image as it came in.
 */
#include "EqImport.h"

#include "EqBandSnap.h"
#include "EqFilterText.h"

#include "model/ValueTables.h"

#include <algorithm>
#include <cmath>

namespace EqImport {

namespace {

using Kind = EqMessage::Kind;

// The counts and flags of the result keep their defaults here, so a caller sees nothing imported
// and nothing changed beside the reason in the messages.
EqImportResult refused(const ProgramImage &image, QList<EqMessage> messages)
{
    EqImportResult r;
    r.outcome = EqImportResult::Outcome::Refused;
    r.image = image;
    r.messages = std::move(messages);
    return r;
}

} // namespace

namespace {

// One decimal with a sign, but zero without one: -0.04 prints as "-0.0" first and comes out as
// "0.0", while 3 comes out as "+3.0".
QString dbText(double db)
{
    QString t = QString::asprintf("%+.1f", db);
    if (t == QLatin1String("-0.0") || t == QLatin1String("+0.0"))
        t = QStringLiteral("0.0");
    return t;
}

// The text's preamp as the channel's gain: an input's gain (both inputs
// while they are linked, as the gain page stores it) or the output's own.
void applyPreamp(const EqFilterList &filters, const EqChannel &channel, EqImportResult &r,
                 QList<EqMessage> &messages)
{
    if (!filters.preampDb)
        return;
    const double db = *filters.preampDb;
    const int line = filters.preampLine;
    // The range starts at code 1, and the clamp further down has the same floor, so a preamp
    // cannot reach code 0.
    const double lowest = Units::gainDb(1);
    const double highest = Units::gainDb(Units::GainMax);
    // The margin of 0.25 dB is half a gain step, so a value that still rounds to an end of the
    // range is taken. Written as negated comparisons, the test also turns away a NaN, which would
    // pass a plain "db < lowest".
    if (!(db >= lowest - 0.25) || !(db <= highest + 0.25)) {
        messages.append(EqMessage{line, Kind::Ignored,
                                  QStringLiteral("Preamp %1 dB not applied: the gain of %2 goes from %3 to %4 dB")
                                      .arg(dbText(db), channel.name(), dbText(lowest), dbText(highest))});
        return;
    }
    // Half-dB steps counted from the 0 dB code: -3.3 dB gives -6.6, rounds to -7 and is stored as
    // -3.5 dB. A value right at the upper margin can round one step too far, and the clamp brings
    // it back.
    const int code = std::clamp(int(std::lround(db * 2.0)) + Units::GainZeroDb, 1, Units::GainMax);
    const double stored = Units::gainDb(code);
    if (channel.isOutput()) {
        r.image.setOutGain(channel.owner(r.image), code); // the group's lead, as the gain page stores it
    } else {
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            if (i == channel.index() || r.image.inputLink())
                r.image.setInGain(i, code);
    }
    // Set whenever the preamp was taken, even if the channel already had this gain.
    r.gainChanged = true;
    // The choice of kind matters beyond the wording: a Snapped message turns the whole outcome to
    // Snapped, a Note leaves it alone.
    if (std::abs(stored - db) > EqBandSnap::GainToleranceDb)
        messages.append(EqMessage{line, Kind::Snapped,
                                  QStringLiteral("Preamp %1 dB: gain of %2 set to %3 dB, the nearest step")
                                      .arg(dbText(db), channel.name(), dbText(stored))});
    else
        messages.append(EqMessage{
            line, Kind::Note, QStringLiteral("Preamp %1 dB: gain of %2 set to %3 dB").arg(dbText(db), channel.name(), dbText(stored))});
}

// The text's delay as the output's delay, or the input's master delay.
void applyDelay(const EqFilterList &filters, const EqChannel &channel, EqImportResult &r, QList<EqMessage> &messages)
{
    if (!filters.delayMs)
        return;
    const double ms = *filters.delayMs;
    const int line = filters.delayLine;
    const QString what = channel.isOutput() ? QStringLiteral("delay of %1").arg(channel.name())
                                            : QStringLiteral("master delay of %1").arg(channel.name());
    // The negated test refuses a NaN along with negative values. Up to 0.01 ms above the longest
    // delay is let through, and the minimum below cuts it to MaxDelaySteps. Checking before the
    // conversion also keeps huge values away from the rounding and the cast.
    if (!(ms >= 0.0) || ms > Units::delayMs(MaxDelaySteps) + 0.01) {
        messages.append(EqMessage{line, Kind::Ignored,
                                  QStringLiteral("Delay %1 ms not applied: the %2 goes from 0 to %3 ms")
                                      .arg(QString::number(ms, 'g', 6), what,
                                           QString::number(Units::delayMs(MaxDelaySteps), 'f', 2))});
        return;
    }
    const quint32 steps = std::min<quint32>(quint32(std::lround(ms * Units::DelayStepsPerMs)), MaxDelaySteps);
    if (channel.isOutput())
        r.image.setDelaySteps(channel.owner(r.image), steps); // the group's lead, as the delay page stores it
    else
        r.image.setMasterDelay(channel.index(), steps);
    r.delayChanged = true;
    // A delay that was taken is reported as a Note however far it was rounded, so rounding to a
    // delay step does not make the outcome Snapped.
    messages.append(EqMessage{line, Kind::Note,
                              QStringLiteral("Delay %1 ms: %2 set to %3 ms")
                                  .arg(QString::number(ms, 'g', 6), what, QString::number(Units::delayMs(steps), 'f', 3))});
}

} // namespace

EqImportResult apply(const ProgramImage &image, const EqChannel &channel, const EqFilterList &filters,
                     const EqImportOptions &options)
{
    QList<EqMessage> messages = filters.messages;
    if (filters.refused())
        return refused(image, messages);
    // The test is on the number of Filter lines, not on the list. A text that has such lines but
    // an empty list goes on, with every starting band set to None.
    if (filters.filterLines == 0) {
        messages.prepend(
            EqMessage{0, Kind::Refused, QStringLiteral("the text has no Filter lines: it is not a filter text")});
        return refused(image, messages);
    }
    const int channelBands = channel.bandCount();
    // Zero passes and means all bands. A request above the channel's own count is refused, not cut
    // down.
    if (options.bands < 0 || options.bands > channelBands) {
        messages.prepend(EqMessage{0, Kind::Refused,
                                   QStringLiteral("%1 has %2 bands: %3 bands cannot be used")
                                       .arg(channel.name())
                                       .arg(channelBands)
                                       .arg(options.bands)});
        return refused(image, messages);
    }
    const int count = options.bands > 0 ? options.bands : channelBands;
    const QList<EqFilter> &list = filters.filters;

    EqImportResult r;
    r.image = image;
    // The starting bands: filter b snapped into band b, and None for bands beyond the list. With
    // more filters than bands the fit ignores this start, so the snap messages are not collected
    // either.
    QList<PeqBand> start;
    QList<EqMessage> snapMessages;
    for (int b = 0; b < count; ++b) {
        PeqBand band = channel.band(image, b);
        if (b < list.size())
            band = EqBandSnap::snap(list[b], band, list.size() <= count ? &snapMessages : nullptr);
        else
            band.type = EqBandType::None;
        start.append(band);
    }
    const EqFit::Result fit = EqFit::fit(list, count, start);
    r.fitted = list.size() > count;
    r.quality = fit.quality;
    r.imported = int(list.size());
    // The highest band in use counts, not how many are: with bands 1 and 3 set and band 2 None,
    // bandsUsed is 3.
    for (int b = 0; b < count; ++b)
        if (fit.bands.value(b).type != EqBandType::None)
            r.bandsUsed = b + 1;
    // Without a fit, every filter has its own band, so the count is at least the number of filters
    // even if the last of them ended as None.
    r.bandsUsed = std::max(r.bandsUsed, r.fitted ? 0 : int(list.size()));
    r.bandsChanged = options.bands > 0 ? count : channelBands;
    for (int b = 0; b < count; ++b) {
        PeqBand band = fit.bands.value(b, start.value(b));
        // Values a type does not use stay what the band held.
        const PeqBand previous = channel.band(image, b);
        // When the fit kept the type of the starting band, its unused value comes from there,
        // otherwise from the band in `image`. For a band that is None in both, the start was
        // copied from `image`, so both ways lead to the old value.
        if (!EqBandType::usesLevel(band.type))
            band.levelIndex = start[b].type == band.type ? start[b].levelIndex : previous.levelIndex;
        if (!EqBandType::usesQ(band.type))
            band.qIndex = start[b].type == band.type ? start[b].qIndex : previous.qIndex;
        channel.setBand(r.image, b, band);
    }
    for (int b = count; b < channelBands && options.bands == 0; ++b) {
        PeqBand band = channel.band(image, b);
        band.type = EqBandType::None;
        channel.setBand(r.image, b, band);
    }

    if (r.fitted) {
        messages.append(EqMessage{0, Kind::Snapped,
                                  QStringLiteral("%1 filters fitted into %2 bands of %3: the bands come as close to "
                                                 "the text's response as the device's steps allow")
                                      .arg(list.size())
                                      .arg(count)
                                      .arg(channel.name())});
    } else {
        // Messages of a band the joint polish moved no longer describe it.
        for (const EqMessage &m : std::as_const(snapMessages)) {
            // A snap message knows only its line. The filter with that line has the same index as
            // its band, which tells whether the band still is what the message describes.
            int b = 0;
            while (b < list.size() && list[b].line != m.line)
                ++b;
            if (b < count && fit.bands.value(b) == start[b])
                messages.append(m);
        }
        for (int b = 0; b < count; ++b) {
            if (fit.bands.value(b) == start[b])
                continue;
            if (b < list.size())
                messages.append(EqMessage{list[b].line, Kind::Snapped,
                                          QStringLiteral("set with the other bands to come closer to the text: %1")
                                              .arg(EqBandSnap::bandText(fit.bands[b]))});
            else
                messages.append(EqMessage{0, Kind::Snapped,
                                          QStringLiteral("band %1 added to come closer to the text: %2")
                                              .arg(b + 1)
                                              .arg(EqBandSnap::bandText(fit.bands[b]))});
        }
    }

    applyPreamp(filters, channel, r, messages);
    applyDelay(filters, channel, r, messages);

    // Stable, so that messages on the same line stay in the order they were made.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const EqMessage &a, const EqMessage &b) { return a.line < b.line; });
    QList<EqMessage> head;
    const QString link = channel.linkNote(image);
    if (!link.isEmpty())
        head.append(EqMessage{0, Kind::Note, link});
    if (channel.equaliserOff(image)) {
        if (options.peqOn) {
            // Both inputs are switched on while they are linked, the same rule the preamp follows.
            for (int i = 0; i < ProgramImage::InputCount; ++i)
                if (i == channel.index() || image.inputLink())
                    r.image.setPeqOn(i, 1);
            r.peqSwitchedOn = true;
            head.append(EqMessage{0, Kind::Note,
                                  QStringLiteral("the equaliser of %1 was switched off: switched on (PEQ ON)")
                                      .arg(channel.name())});
        } else {
            head.append(EqMessage{0, Kind::Note,
                                  QStringLiteral("the equaliser of %1 is switched off (PEQ OFF): its bands sound "
                                                 "only after PEQ ON")
                                      .arg(channel.name())});
        }
    }
    r.messages = head + messages;

    // Runs over the parser's messages too, which were copied in at the start: a line ignored while
    // reading is enough to make the outcome Snapped.
    for (const EqMessage &m : r.messages)
        if (m.kind == Kind::Snapped || m.kind == Kind::Ignored)
            r.outcome = EqImportResult::Outcome::Snapped;
    return r;
}

// Uses the default options: all bands of the channel, and an equaliser that is off stays off with
// a note.
EqImportResult importText(const ProgramImage &image, const EqChannel &channel, const QString &text)
{
    return apply(image, channel, EqFilterText::parse(text));
}

} // namespace EqImport

// Always two decimals, so a difference below 0.005 dB reads as 0.00.
QString EqImportResult::qualityLine() const
{
    return QStringLiteral("fit: RMS %1 dB, largest difference %2 dB")
        .arg(QString::number(quality.rmsDb, 'f', 2), QString::number(quality.maxDb, 'f', 2));
}
