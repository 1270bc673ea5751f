/*
 * Moves one channel's equaliser between the program image and a text file, and reports how that
 * went. An import is read, parsed and worked out by the preview into a result that carries its own
 * image. store() copies the changed values from there into the program image and builds the
 * matching commands, which send() then gives to the device one after the other. The image is
 * therefore already changed when sending starts, and a device that fails stays behind it. Band
 * commands come first in the list, so a command's position tells the message builders whether it
 * is a band.
 */
#include "EqualiserExchangeActions.h"

#include "ChannelBandSwitches.h"
#include "UserPrompts.h"

#include "files/BoundedFile.h"
#include "files/EqChannel.h"
#include "files/EqExport.h"
#include "files/EqFilterText.h"
#include "files/EqImport.h"
#include "files/SafeFile.h"
#include "link/CommandBodies.h"
#include "link/DeviceController.h"
#include "link/LinkObserver.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "ui/dialogs/EqImportPreview.h"
#include "ui/panels/InputSwitches.h"
#include "ui/panels/PanelContext.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

using Icon = UserPrompts::Icon;

namespace {

// Titles of the message boxes; the file dialogs build theirs from the channel's name.
const QString ExportTitle = QStringLiteral("Export equaliser");
const QString ImportTitle = QStringLiteral("Import equaliser");

// "band 11", "bands 4 to 11"
QString bandRange(int first, int last)
{
    // Bands count from 0 in the code and from 1 in the text: (3, 10) gives "bands 4 to 11" and (3,
    // 3) gives "band 4".
    if (first == last)
        return QStringLiteral("band %1").arg(first + 1);
    return QStringLiteral("bands %1 to %2").arg(first + 1).arg(last + 1);
}

// "the gain", "the gain and PEQ ON", "the gain, PEQ ON and the delay"
QString joinedList(const QStringList &items)
{
    // value(0) gives an empty string for an empty list, where constLast() below would need at
    // least one item. With three items, the first two are joined by a comma and the last follows
    // "and".
    if (items.size() <= 1)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QLatin1String(", ")) + QLatin1String(" and ") + items.constLast();
}

// "the gain was", "the gain and the delay were"
QString itemsWere(const QStringList &items)
{
    // The verb follows the number of items, not their wording: a single item "bands 4 to 11" would
    // get "was". That is why notSentLine() picks the verb for a range of bands itself.
    return joinedList(items) + (items.size() == 1 ? QLatin1String(" was") : QLatin1String(" were"));
}

// Works on its own copy, so the caller's text stays as it is. Only the first character changes:
// "the gain was" becomes "The gain was".
QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString reportLines(const QList<EqMessage> &messages)
{
    QStringList lines;
    for (const EqMessage &m : messages)
        lines << m.lineText();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// "Gain changed, PEQ switched on, master delay unchanged."
QString EqualiserExchangeActions::changesLine(const EqChannel &channel, const EqImportResult &r, bool peqWasOff,
                                              bool peqOffNow)
{
    // `peqWasOff` has to be read before store() and `peqOffNow` after it, since the wording comes
    // from comparing the two. Off then on is "switched on", off now is "left off", and on both
    // times is "already on". Outputs get no PEQ entry. The parts are kept in lower case and only
    // the finished sentence is capitalised.
    QStringList changes;
    changes << (r.gainChanged ? QStringLiteral("gain changed") : QStringLiteral("gain unchanged"));
    if (!channel.isOutput()) {
        if (peqWasOff && !peqOffNow)
            changes << QStringLiteral("PEQ switched on");
        else if (peqOffNow)
            changes << QStringLiteral("PEQ left off");
        else
            changes << QStringLiteral("PEQ already on");
    }
    const QString delay = channel.isOutput() ? QStringLiteral("delay") : QStringLiteral("master delay");
    changes << delay + (r.delayChanged ? QLatin1String(" changed") : QLatin1String(" unchanged"));
    return capitalised(changes.join(QLatin1String(", ")) + QLatin1Char('.'));
}

// "Sent to the device: bands 1 to 11, the gain and PEQ ON."
QString EqualiserExchangeActions::sentLine(const QList<Command> &commands, int bands)
{
    // The band commands are summed up as one range, and each command from position `bands` on is
    // named by its own `what`. With `bands` 0 the range is left out, as bandRange(0, -1) would
    // make no sense.
    QStringList items;
    if (bands > 0)
        items << bandRange(0, bands - 1);
    for (qsizetype c = bands; c < commands.size(); ++c)
        items << commands[c].what;
    return QStringLiteral("Sent to the device: %1.").arg(joinedList(items));
}

// "The device did not take band 4: bands 4 to 11 were not sent. The gain was
// not sent either. ..." or "The device did not take the gain: the gain and
// the delay were not sent. ..."
QString EqualiserExchangeActions::notSentLine(const QList<Command> &commands, int failed, int bands)
{
    QString sentence;
    QStringList rest;
    // store() puts the command of band b at position b, so below `bands` the failed position is
    // also the band's index. Failed 3 of 11 reads "band 4: bands 4 to 11 were not sent"; failed 10
    // leaves one band and takes "was".
    if (failed < bands) {
        sentence = QStringLiteral("The device did not take band %1: %2 not sent.")
                       .arg(failed + 1)
                       .arg(bandRange(failed, bands - 1)
                            + (failed == bands - 1 ? QLatin1String(" was") : QLatin1String(" were")));
        // Sending stops at the first failure, so everything behind the bands is unsent too and is
        // named in a sentence of its own.
        for (qsizetype c = bands; c < commands.size(); ++c)
            rest << commands[c].what;
        if (!rest.isEmpty())
            sentence += QStringLiteral(" %1 not sent either.").arg(capitalised(itemsWere(rest)));
    } else {
        // Here the bands all went out. The list starts with the failed command itself, so it is
        // never empty and the sentence always has a subject.
        for (qsizetype c = failed; c < commands.size(); ++c)
            rest << commands[c].what;
        sentence
            = QStringLiteral("The device did not take %1: %2 not sent.").arg(commands[failed].what, itemsWere(rest));
    }
    return sentence + QStringLiteral(" The program holds the imported bands; import again once the device answers.");
}

// The order matters: exportBands() takes entry 1 as the Equalizer APO format and any other as REW,
// so a new or moved entry needs a change there as well.
const QStringList &EqualiserExchangeActions::exportFilters()
{
    // Built on the first call and kept until the process ends, which is what makes returning a
    // reference valid.
    static const QStringList filters{QStringLiteral("REW filter settings (*.txt)"),
                                     QStringLiteral("Equalizer APO configuration (*.txt)")};
    return filters;
}

const QStringList &EqualiserExchangeActions::importFilters()
{
    static const QStringList filters{QStringLiteral("Filter texts (*.txt)"), QStringLiteral("All files (*)")};
    return filters;
}

// The context, prompts and status are held by reference and have to outlive this object. `changed`
// may be empty; it is tested before it is called.
EqualiserExchangeActions::EqualiserExchangeActions(QWidget *owner, PanelContext &context, UserPrompts &prompts,
                                                   LinkObserver &status, std::function<void()> changed)
    : m_owner(owner)
    , m_context(context)
    , m_prompts(prompts)
    , m_status(status)
    , m_changed(std::move(changed))
{ }

void EqualiserExchangeActions::exportBands(const EqChannel &channel)
{
    // An empty path ends the export without a message. The full path is shown when writing fails,
    // and just the file name in the status line when it worked.
    UserPrompts::FileRequest request;
    request.save = true;
    request.title = QStringLiteral("Export equaliser of %1").arg(channel.name());
    request.filters = exportFilters();
    request.defaultSuffix = QStringLiteral("txt");
    const UserPrompts::FileChoice choice = m_prompts.chooseFile(m_owner, request);
    if (choice.path.isEmpty())
        return;

    const EqFormat format = choice.filter == 1 ? EqFormat::Apo : EqFormat::Rew;
    const ProgramImage &image = m_context.image();
    // The text is made from a separate image that takes the band switches into account; the
    // program image is only read here, so exporting never counts as an edit.
    const ProgramImage sounding = ChannelBandSwitches::soundingBands(image, m_context.bandFlags(), channel);
    const QString text = EqExport::text(sounding, channel, format);
    const SafeFile::Result r = SafeFile::write(choice.path, text.toUtf8());
    const QString shown = QDir::toNativeSeparators(choice.path);
    if (!r.ok()) {
        m_prompts.showMessage(m_owner, Icon::Error, ExportTitle,
                              QStringLiteral("%1 could not be written: %2.\nNothing was exported; a file that was "
                                             "there is kept as it was.")
                                  .arg(shown, r.reason));
        return;
    }
    m_status.statusMessage(
        QStringLiteral("Equaliser of %1 exported to %2").arg(channel.name(), QFileInfo(choice.path).fileName()));
}

void EqualiserExchangeActions::importBands(const EqChannel &channel)
{
    UserPrompts::FileRequest request;
    request.title = QStringLiteral("Import equaliser into %1").arg(channel.name());
    request.filters = importFilters();
    const UserPrompts::FileChoice choice = m_prompts.chooseFile(m_owner, request);
    if (choice.path.isEmpty())
        return;
    const QString fileName = QFileInfo(choice.path).fileName();

    // The read is given the parser's own size limit, and a failed read ends here with its reason,
    // before a preview is built.
    const BoundedFile::Result read
        = BoundedFile::read(choice.path, EqFilterText::MaxBytes, QStringLiteral("a filter text"));
    if (!read.ok()) {
        m_prompts.showMessage(m_owner, Icon::Error, ImportTitle,
                              QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(choice.path), read.reason));
        return;
    }

    // The preview works out the import; nothing is stored before "Apply".
    EqImportPreview preview(m_context.image(), channel, EqFilterText::read(read.bytes), fileName, m_owner);
    // A reference into the preview, so it must not be used once the preview is gone.
    const EqImportResult &r = preview.importResult();
    // A refused text is reported before the dialog is run, so the operator only sees a preview
    // that can be applied.
    if (r.outcome == EqImportResult::Outcome::Refused) {
        m_prompts.showMessage(m_owner, Icon::Error, ImportTitle,
                              QStringLiteral("Nothing was imported into %1 from %2; the program is unchanged.\n\n%3")
                                  .arg(channel.name(), fileName, reportLines(r.messages)));
        return;
    }
    if (m_prompts.execDialog(preview) != QDialog::Accepted)
        return;
    // The result is asked for again after the dialog, because the operator picks the bands and the
    // PEQ switch there.
    applyImport(channel, preview.importResult(), fileName);
}

void EqualiserExchangeActions::applyImport(const EqChannel &channel, const EqImportResult &r, const QString &fileName)
{
    // Has to be read before store(), which may switch PEQ on; afterwards the old state could no
    // longer be told.
    const bool peqWasOff = channel.equaliserOff(m_context.image());
    const QList<Command> commands = store(channel, r);
    bool sent = false;
    const int failed = send(commands, &sent);
    // Runs even when the device failed, since the image has changed in any case, and before the
    // message box, so that the panels already show the new bands behind it.
    if (m_changed)
        m_changed();

    QStringList lines;
    lines << QStringLiteral("%1: %2.").arg(fileName, EqImportPreview::summaryText(r, channel));
    lines << r.qualityLine() + QLatin1Char('.');
    lines << changesLine(channel, r, peqWasOff, channel.equaliserOff(m_context.image()));
    // A failure is tested first, because a command refused at position 0 leaves `sent` false and
    // would otherwise read as "Not connected". The band count is capped at the channel's bands as
    // in store(), so that it matches the band commands in the list.
    if (failed >= 0)
        lines << notSentLine(commands, failed, std::min(r.bandsChanged, channel.bandCount()));
    else if (sent)
        lines << sentLine(commands, std::min(r.bandsChanged, channel.bandCount()));
    else
        lines << QStringLiteral("Not connected: stored in the program only.");
    // The empty string puts a blank line between the summary and the messages.
    if (!r.messages.isEmpty())
        lines << QString() << reportLines(r.messages);

    // A warning also covers an import that went through but whose values had to be snapped, as the
    // bands then differ from the file's.
    const bool warn = failed >= 0 || r.outcome == EqImportResult::Outcome::Snapped;
    m_prompts.showMessage(m_owner, warn ? Icon::Warning : Icon::Information, ImportTitle,
                          lines.join(QLatin1Char('\n')));
}

QList<EqualiserExchangeActions::Command> EqualiserExchangeActions::store(const EqChannel &channel,
                                                                         const EqImportResult &r)
{
    // Image and switches are changed in place, and the commands are built from the stored values,
    // so the device is sent what the program holds.
    ProgramImage &image = m_context.image();
    BandActiveFlags &flags = m_context.bandFlags();
    const bool input = !channel.isOutput();
    const int k = channel.index();
    // Limits the loops below to bands the channel has. With 5 changed, bands 0 to 4 are written
    // and those from 5 on keep their settings and switches.
    const int changed = std::clamp(r.bandsChanged, 0, channel.bandCount());

    // Bands switched on as a whole-band edit in the panel switches them; the
    // bands after those changed keep their switches.
    const BandActiveFlags flagsBefore = flags;
    // Copied band by band, not as a whole image, so that nothing else in the program is replaced
    // by what the import's image holds.
    for (int b = 0; b < changed; ++b)
        channel.setBand(image, b, channel.band(r.image, b));
    // Must follow the loop above, since the switches are derived from the band types now in the
    // image.
    ChannelBandSwitches::setFromTypes(flags, image, channel);
    // The kind of channel is part of the loop conditions, so only one of the two inner loops runs.
    // Every channel of that kind is put back, not just k; where the switches did not change, this
    // writes the same value again.
    for (size_t b = size_t(changed); b < size_t(channel.bandCount()); ++b) {
        for (size_t o = 0; o < flags.output.size() && !input; ++o)
            flags.output[o][b] = flagsBefore.output[o][b];
        // Inputs keep a second set, savedInput, which has to be put back along with the first: it
        // is what a later PEQ ON brings back.
        for (size_t i = 0; i < flags.input.size() && input; ++i) {
            flags.input[i][b] = flagsBefore.input[i][b];
            flags.savedInput[i][b] = flagsBefore.savedInput[i][b];
        }
    }
    QList<Command> commands;
    // One command for each changed band, at the position of its index; notSentLine() and
    // sentLine() rely on this.
    for (int b = 0; b < changed; ++b)
        commands.append({ChannelBandSwitches::bandCommand(image, channel, b), bandRange(b, b)});

    // The gain as the gain page stores it: both inputs while they are linked.
    if (r.gainChanged && input) {
        // While the inputs are linked, both take the imported gain of input k, and a single
        // command stands for both through its input digit.
        const bool linked = image.inputLink();
        for (int i = 0; i < ProgramImage::InputCount; ++i)
            if (linked || i == k)
                image.setInGain(i, r.image.inGain(k));
        commands.append(
            {CommandBody::inputGain(CommandBody::inputDigit(k, linked), image.inGain(k)), QStringLiteral("the gain")});
    } else if (r.gainChanged) {
        image.setOutGain(k, r.image.outGain(k));
        commands.append({CommandBody::outputGain(k, image.outGain(k)), QStringLiteral("the gain")});
    }
    // "PEQ ON" as its switch sets it: the saved band switches come back.
    if (input && r.peqSwitchedOn && channel.equaliserOff(image))
        commands.append({InputSwitches::switchPeq(image, flags, k, true), QStringLiteral("PEQ ON")});
    // Inputs and outputs store the delay in different fields and use different commands, so the
    // two branches cannot be merged.
    if (r.delayChanged && input) {
        image.setMasterDelay(k, r.image.masterDelay(k));
        commands.append({CommandBody::masterDelay(k, image.masterDelay(k)), QStringLiteral("the master delay")});
    } else if (r.delayChanged) {
        image.setDelaySteps(k, r.image.delaySteps(k));
        commands.append({CommandBody::outputDelay(k, image.delaySteps(k)), QStringLiteral("the delay")});
    }
    return commands;
}

// Stops at the first command that does not get through; later ones are not tried. When the port
// turns out closed at position 2 after two were accepted, the result is 2, a failure, because the
// device now holds only part of the import. Closed at position 0, it is -1 with *sent false, which
// means offline. A result of 0 or more has to be tested before *sent.
int EqualiserExchangeActions::send(const QList<Command> &commands, bool *sent)
{
    *sent = false;
    DeviceController &device = m_context.device();
    for (qsizetype c = 0; c < commands.size(); ++c) {
        switch (device.sendParameter(commands[c].body)) {
        case CommandExchange::Outcome::NotSent:
            // The port is closed: offline from the start, or lost on the way.
            return *sent ? int(c) : -1;
        case CommandExchange::Outcome::Accepted:
            *sent = true;
            // Leaves the switch only; the loop goes on with the next command.
            break;
        case CommandExchange::Outcome::Failed:
        case CommandExchange::Outcome::PortLost:
            return int(c);
        }
    }
    return -1;
}
