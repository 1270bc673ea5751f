#include "EqualiserExchangeActions.h"

#include "ChannelBandSwitches.h"
#include "UserPrompts.h"

#include "files/BoundedFile.h"
#include "files/EqChannel.h"
#include "files/EqExport.h"
#include "files/EqFilterText.h"
#include "files/EqImport.h"
#include "files/SafeFile.h"
#include "link/DeviceController.h"
#include "link/LinkObserver.h"
#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"
#include "ui/panels/PanelContext.h"

#include <QDir>
#include <QFileInfo>

using Icon = UserPrompts::Icon;

namespace {

const QString ExportTitle = QStringLiteral("Export equaliser");
const QString ImportTitle = QStringLiteral("Import equaliser");

// "band 11", "bands 4 to 11"
QString bandRange(int first, int last)
{
    if (first == last)
        return QStringLiteral("band %1").arg(first + 1);
    return QStringLiteral("bands %1 to %2").arg(first + 1).arg(last + 1);
}

QString filterCount(int n)
{
    return n == 1 ? QStringLiteral("1 filter") : QStringLiteral("%1 filters").arg(n);
}

QString reportLines(const QList<EqMessage> &messages)
{
    QStringList lines;
    for (const EqMessage &m : messages)
        lines << m.lineText();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

const QStringList &EqualiserExchangeActions::exportFilters()
{
    static const QStringList filters{QStringLiteral("REW filter settings (*.txt)"),
                                     QStringLiteral("Equalizer APO configuration (*.txt)")};
    return filters;
}

const QStringList &EqualiserExchangeActions::importFilters()
{
    static const QStringList filters{QStringLiteral("Filter texts (*.txt)"), QStringLiteral("All files (*)")};
    return filters;
}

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

    const BoundedFile::Result read
        = BoundedFile::read(choice.path, EqFilterText::MaxBytes, QStringLiteral("a filter text"));
    if (!read.ok()) {
        m_prompts.showMessage(m_owner, Icon::Error, ImportTitle,
                              QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(choice.path), read.reason));
        return;
    }

    ProgramImage &image = m_context.image();
    const EqImportResult r = EqImport::apply(image, channel, EqFilterText::read(read.bytes));
    if (r.outcome == EqImportResult::Outcome::Refused) {
        m_prompts.showMessage(m_owner, Icon::Error, ImportTitle,
                              QStringLiteral("Nothing was imported into %1 from %2; the program is unchanged.\n\n%3")
                                  .arg(channel.name(), fileName, reportLines(r.messages)));
        return;
    }

    // Stored and switched on first, then sent, as a panel edit is.
    for (int b = 0; b < channel.bandCount(); ++b)
        channel.setBand(image, b, channel.band(r.image, b));
    ChannelBandSwitches::setFromTypes(m_context.bandFlags(), image, channel);
    bool sent = false;
    const int failedBand = sendBands(channel, &sent);
    if (m_changed)
        m_changed();

    QStringList lines;
    const int count = channel.bandCount();
    if (r.imported == 0)
        lines << QStringLiteral("%1: no filter is switched on; %2 of %3 set to None.")
                     .arg(fileName, bandRange(0, count - 1), channel.name());
    else if (r.imported == count)
        lines << QStringLiteral("%1: %2 into %3 of %4.")
                     .arg(fileName, filterCount(r.imported), bandRange(0, count - 1), channel.name());
    else
        lines << QStringLiteral("%1: %2 into %3 of %4; %5 set to None.")
                     .arg(fileName, filterCount(r.imported), bandRange(0, r.imported - 1), channel.name(),
                          bandRange(r.imported, count - 1));
    if (failedBand >= 0)
        lines << QStringLiteral("The device did not take band %1: %2 not sent. The program holds the imported "
                                "bands; import again once the device answers.")
                     .arg(failedBand + 1)
                     .arg(bandRange(failedBand, count - 1)
                          + (failedBand == count - 1 ? QLatin1String(" was") : QLatin1String(" were")));
    else if (sent)
        lines << QStringLiteral("Sent to the device.");
    else
        lines << QStringLiteral("Not connected: stored in the program only.");
    if (!r.messages.isEmpty())
        lines << QString() << reportLines(r.messages);

    const bool warn = failedBand >= 0 || r.outcome == EqImportResult::Outcome::Snapped;
    m_prompts.showMessage(m_owner, warn ? Icon::Warning : Icon::Information, ImportTitle,
                          lines.join(QLatin1Char('\n')));
}

int EqualiserExchangeActions::sendBands(const EqChannel &channel, bool *sent)
{
    *sent = false;
    DeviceController &device = m_context.device();
    for (int b = 0; b < channel.bandCount(); ++b) {
        const QByteArray body = ChannelBandSwitches::bandCommand(m_context.image(), channel, b);
        switch (device.sendParameter(body)) {
        case CommandExchange::Outcome::NotSent:
            // The port is closed: offline from the start, or lost on the way.
            return *sent ? b : -1;
        case CommandExchange::Outcome::Accepted:
            *sent = true;
            break;
        case CommandExchange::Outcome::Failed:
        case CommandExchange::Outcome::PortLost:
            return b;
        }
    }
    return -1;
}
