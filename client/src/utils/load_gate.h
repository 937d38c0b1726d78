#pragma once

#include <QtGlobal>

// Drops the results of superseded loads, so the rows on screen always belong
// to the newest filter: every load takes a ticket, and only the newest
// ticket's results may be applied.
//
//   const LoadGate::Ticket ticket = m_gate.begin();
//   auto rows = co_await service.load(filter);
//   if (!self || !m_gate.isCurrent(ticket)) co_return;   // a newer load runs
//   m_gate.end(ticket);
class LoadGate {
public:
    using Ticket = quint64;
    Ticket begin() { m_running = true; return ++m_newest; }
    bool isCurrent(Ticket ticket) const { return ticket == m_newest; }
    // The newest load ended (results applied or failed).
    void end(Ticket ticket)
    {
        if (isCurrent(ticket))
            m_running = false;
    }
    bool isLoading() const { return m_running; }
    // Every running load becomes superseded.
    void cancel()
    {
        ++m_newest;
        m_running = false;
    }

private:
    Ticket m_newest = 0;
    bool m_running = false;
};
