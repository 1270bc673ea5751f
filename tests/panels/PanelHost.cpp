/*
 * Joins the real controller to the fake link, answers the panels' link-group calls, and cuts the
 * frames collected by the link down to command bodies, with m_bodiesTaken marking how far earlier
 * calls have read.
 */
#include "PanelHost.h"

#include "model/LinkGroups.h"
#include "ui/controls/DialogUnits.h"

PanelHost::PanelHost()
    : link(&clock)
    , device_(link, "01")
{
    m_controller = std::make_unique<DeviceController>(link, clock, session, m_image, observer);
    m_pageArea = new QWidget;
    m_pageArea->setFont(DialogUnits::dialogFont());
    m_pageArea->resize(DialogUnits::standard().size(105, 152));
    m_pageArea->show();
}

PanelHost::~PanelHost()
{
    // Takes the panels parented to it along, while the image, selection and controller they were
    // given still exist: members are destroyed only after this body.
    delete m_pageArea;
}

void PanelHost::updateLinkGroup(int output)
{
    linkGroupUpdates << output;
    m_selection.selectedOutput = LinkGroups::leadOutput(m_image.linkMask(output));
}

void PanelHost::goOnline()
{
    session.deviceId = "01";
    session.portIndex = 0;
    link.setPortName(QStringLiteral("/dev/fake0"));
    link.open();
    link.setReadLength(0);
    session.connected = true;
    session.linkIdle = true;
}

QList<QByteArray> PanelHost::takeBodies()
{
    QList<QByteArray> bodies;
    const QList<QByteArray> writes = link.writes();
    for (int i = m_bodiesTaken; i < writes.size(); ++i) {
        QByteArray body = writes[i].mid(3);
        if (body != "ME")
            bodies << body;
    }
    m_bodiesTaken = int(writes.size());
    return bodies;
}
