#pragma once

#include <QStringList>

#include <functional>

class EqChannel;
class LinkObserver;
class PanelContext;
class QWidget;
class UserPrompts;

// Equaliser bands of one channel to and from the filter texts of
// room-measurement programs and equaliser configurations, with the
// operator's file dialogs and messages.
//
// Export writes the bands that are switched on. Import reads a filter text,
// snaps it to the device's steps, stores the channel's bands, switches them
// on and sends every band of the channel to a connected device, as the
// channel's panel would; a refused text changes nothing.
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

private:
    // The band that the device did not take, or -1 when every band went
    // out or nothing could be sent (port closed: *sent is false).
    int sendBands(const EqChannel &channel, bool *sent);

    QWidget *m_owner;
    PanelContext &m_context;
    UserPrompts &m_prompts;
    LinkObserver &m_status;
    std::function<void()> m_changed;
};
