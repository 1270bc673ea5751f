#pragma once

#include "LinkContext.h"
#include "ParameterPlan.h"

#include "model/ProgramComparison.h"

#include <QList>
#include <QString>

class ProgramImage;

// Brings a connected device from the program it holds to another one by
// the cheaper way (its parameter commands, or one whole download), then
// reads the device's program back and compares it with the target, as a
// push does.
class ProgramApply
{
public:
    enum class Outcome {
        Equal,   // the device now holds the target
        Differs, // the read-back differs: `differences` names the fields
        Failed,  // a command or the download was not taken, or the read-back failed
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        ParameterPlan plan;
        bool byCommands = false;
        int commandsSent = 0;
        QList<FieldDifference> differences;
        QString problem; // for Failed: what went wrong, in plain words
    };

    // Which way run() takes: the cheaper one, or one named (to measure the
    // other; a plan that needs a download goes by download anyway).
    enum class Way { Cheaper, Commands, Download };

    explicit ProgramApply(LinkContext context);

    void setWay(Way way) { m_way = way; }

    // `deviceHolds` is what the device holds now (its last upload, or the
    // image the window keeps in step with it); `target` what it should hold.
    // On Equal and Differs, `readBackImage` receives what the device reads
    // back.
    Result run(const ProgramImage &deviceHolds, const ProgramImage &target, ProgramImage &readBackImage);

private:
    bool sendCommands(Result &r);

    LinkContext m_context;
    Way m_way = Way::Cheaper;
};
