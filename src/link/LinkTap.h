#pragma once

#include <QByteArray>
#include <QString>

// Sees every byte a PortLink moves, in the order it moved them: what was
// written, what read() returned, and what happened to the port (opened,
// closed, lost). The line record is one.
class LinkTap
{
public:
    virtual ~LinkTap();
    virtual void sent(const QByteArray &bytes) = 0;
    virtual void received(const QByteArray &bytes) = 0;
    virtual void event(const QString &text) = 0;
};
