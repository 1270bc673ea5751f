/*
 * Brings the device to the target program and checks the outcome by reading it back. run() plans
 * the change, sends it as single commands or one download, and then uploads and compares whichever
 * way was taken. The result starts as Failed, so each early return only has to fill in the
 * problem.
 */
#include "ProgramApply.h"

#include "CommandExchange.h"
#include "InputSelectExchange.h"
#include "LinkGuard.h"
#include "ProgramTransfer.h"
#include "SerialLink.h"

#include "model/ProgramImage.h"

ProgramApply::ProgramApply(LinkContext context)
    : m_context(context)
{ }

// readBackImage is written only after a successful upload; on Failed it keeps what the caller had
// in it.
ProgramApply::Result ProgramApply::run(const ProgramImage &deviceHolds, const ProgramImage &target,
                                       ProgramImage &readBackImage)
{
    Result r;
    r.plan = ParameterPlanner::between(deviceHolds, target);
    switch (m_way) {
    case Way::Cheaper:
        r.byCommands = r.plan.byCommands();
        break;
    case Way::Commands:
        r.byCommands = !r.plan.needsDownload();
        break;
    case Way::Download:
        r.byCommands = false;
        break;
    }
    if (!m_context.link.isOpen()) {
        r.problem = QStringLiteral("the port is not open");
        return r;
    }

    if (r.byCommands) {
        if (!sendCommands(r))
            return r;
    }
    // The transfers leave the read length as they need it; the receive
    // path gets its own back.
    LinkGuard busy(m_context);
    busy.limitReads(m_context.link.readLength());
    ProgramTransfer transfer(m_context);
    if (!r.byCommands && !transfer.download(target)) {
        r.problem = QStringLiteral("the device did not take the program");
        return r;
    }
    if (!transfer.upload(true)) {
        r.problem = QStringLiteral("the device did not send its program back");
        return r;
    }
    // What the device never reports (the reserved bytes, the trailer) is
    // taken from the target.
    ProgramImage back = target;
    // Lays the received fields over the target's, so the comparison below finds no difference in
    // those the reply does not carry.
    transfer.applyUpload(back);
    readBackImage = back;
    r.differences = ProgramComparison::compare(target, back, ProgramComparison::Scope::DeviceTransfer);
    r.outcome = r.differences.isEmpty() ? Outcome::Equal : Outcome::Differs;
    return r;
}

// Sends the plan's commands in order and stops at the first one not accepted. Those already taken
// are not undone, so after a failure the device may hold part of the change: if the second of
// three fails, commandsSent is 1 and the third is not sent. A plan without commands succeeds, and
// run() goes on to the read-back.
bool ProgramApply::sendCommands(Result &r)
{
    for (const QByteArray &body : r.plan.bodies) {
        // The input select mode has an exchange of its own.
        bool taken = false;
        bool lost = false;
        if (body.startsWith("$007")) {
            // The number after "$007" is the mode: "$0072" sends 2.
            const auto outcome = InputSelectExchange(m_context).send(body.mid(4).toInt());
            taken = outcome == InputSelectExchange::Outcome::Accepted;
            lost
                = outcome == InputSelectExchange::Outcome::PortLost || outcome == InputSelectExchange::Outcome::NotSent;
        } else {
            const auto outcome = CommandExchange(m_context).sendParameter(body);
            taken = outcome == CommandExchange::Outcome::Accepted;
            lost = outcome == CommandExchange::Outcome::PortLost || outcome == CommandExchange::Outcome::NotSent;
        }
        if (!taken) {
            r.problem = lost ? QStringLiteral("the device went away before \"%1\"").arg(QString::fromLatin1(body))
                             : QStringLiteral("the device did not answer \"%1\"").arg(QString::fromLatin1(body));
            return false;
        }
        ++r.commandsSent;
    }
    return true;
}
