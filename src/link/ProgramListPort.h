#pragma once

#include "LinkContext.h"
#include "LinkGuard.h"
#include "ProgramListing.h"
#include "SlotChange.h"
#include "SlotRecall.h"
#include "SlotStatus.h"

#include <QObject>
#include <QString>

#include <memory>

class ProgramImage;

// The program list's own port. The device speaks to one port at a time:
// while this exists the main window's port gives way (closed if it was
// open), and the meter poll is held off. The listing, the recall and the
// slot changes run on this port. At the end the port closes and the main
// window's port comes back for a session that is still there; one that
// cannot be opened again has lost its device and the session ends.
//
// Data arriving on the port goes to the listing; each step comes out as
// stepped(). A device that vanishes from this port abandons the listing,
// raises deviceLost() and ends the session (endLostSession).
class ProgramListPort : public QObject
{
    Q_OBJECT

public:
    ProgramListPort(LinkContext main, ProgramImage &image, SlotStatusTable &status, std::unique_ptr<SerialLink> own,
                    QObject *parent = nullptr);
    ~ProgramListPort() override;

    // Opens the port on `path` with whole reads and empties it.
    bool open(const QString &path);
    bool isOpen() const;
    SerialLink &link() const { return *m_own; }

    const ProgramListing &listing() const { return *m_listing; }
    // A run from slot 000; a new one after "Refresh" first throws away what came meanwhile.
    void start();
    void restart();
    void stop() { m_listing->stop(); }
    ProgramListing::Step tick() { return m_listing->tick(); }

    // Nothing is sent while the port is closed.
    SlotRecall::Outcome recall(int slot);
    SlotChange::Outcome protect(int slot, bool on);
    SlotChange::Outcome recallLock(int slot, bool on);
    SlotChange::Outcome remove(int slot);

Q_SIGNALS:
    void stepped(const ProgramListing::Step &step);
    void deviceLost();

private:
    LinkContext ownContext() const;
    void onDataReceived();
    void onOwnPortLost();
    void reopenMainPort();

    LinkContext m_main;
    ProgramImage &m_image;
    LinkGuard m_hold; // first made, last ended: the flag is set again after the main port came back
    std::unique_ptr<SerialLink> m_own;
    std::unique_ptr<ProgramListing> m_listing;
    bool m_closedMainPort = false;
};
