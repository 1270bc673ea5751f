#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class EqChannel;
struct EqImportResult;
class LinkObserver;
class PanelContext;
class QWidget;
class UserPrompts;

// Equaliser bands of one channel to and from the filter texts of
// room-measurement programs and equaliser configurations, with the
// operator's file dialogs and messages.
//
// Export writes the bands that are switched on. Import reads a filter text,
// snaps or fits it to the device's steps and shows the result beside the
// file's response (EqImportPreview), where the operator picks the bands to
// use and whether to switch the input's equaliser on. Only "Apply" stores
// the channel's bands (and the gain, PEQ ON and delay the text changes),
// switches the bands on and sends them to a connected device, as the
// channel's panels would; "Cancel" and a refused text change nothing.
class EqualiserExchangeActions
{
public:
    // Name filters of the export dialog: the format follows the one chosen.
    static const QStringList &exportFilters();
    static const QStringList &importFilters();

    // `changed` runs after an import stored new bands (panels and graph
    // follow the image).
    EqualiserExchangeActions(QWidget *owner, PanelContext &context, UserPrompts &prompts, LinkObserver &status,
                             std::function<void()> changed);

    void exportBands(const EqChannel &channel);
    void importBands(const EqChannel &channel);

    // What "Apply" in the preview does with the import `r` of the file
    // `fileName`: stores bands 1 .. r.bandsChanged of the channel and
    // switches them on, stores the gain, PEQ ON and delay that `r` changed,
    // sends all of it in that order (bands first) and reports.
    void applyImport(const EqChannel &channel, const EqImportResult &r, const QString &fileName);

private:
    struct Command {
        QByteArray body;
        QString what; // "band 3", "the gain", "PEQ ON", "the delay"
    };
    // Stores what `r` changes in the program image and the band switches
    // and gives the commands that send it, in order.
    QList<Command> store(const EqChannel &channel, const EqImportResult &r);
    // The command that the device did not take, or -1 when every command
    // went out or nothing could be sent (port closed: *sent is false).
    int send(const QList<Command> &commands, bool *sent);
    // `bands`: how many of `commands` are band commands (they come first).
    static QString sentLine(const QList<Command> &commands, int bands);
    static QString changesLine(const EqChannel &channel, const EqImportResult &r, bool peqWasOff, bool peqOffNow);
    static QString notSentLine(const QList<Command> &commands, int failed, int bands);

    QWidget *m_owner;
    PanelContext &m_context;
    UserPrompts &m_prompts;
    LinkObserver &m_status;
    std::function<void()> m_changed;
};
