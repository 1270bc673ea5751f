#pragma once

// Marks the time in which a link's read() or write() drive its Qt device
// themselves. A loss seen meanwhile is handled when the outermost call ends,
// outside the Qt device's own call stack; otherwise what the call left
// unread is announced once the event loop runs again.
//
// The link keeps `m_depth` and `m_lost` and has finishLoss() and
// announceLeftovers(); it makes this scope its friend.
template<class Link>
class LinkCallScope
{
public:
    explicit LinkCallScope(Link &link)
        : m_link(link)
    {
        ++m_link.m_depth;
    }
    ~LinkCallScope()
    {
        if (--m_link.m_depth != 0)
            return;
        if (m_link.m_lost)
            m_link.finishLoss();
        else
            m_link.announceLeftovers();
    }
    LinkCallScope(const LinkCallScope &) = delete;
    LinkCallScope &operator=(const LinkCallScope &) = delete;

private:
    Link &m_link;
};
