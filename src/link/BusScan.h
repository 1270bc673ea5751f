#pragma once

#include "LinkContext.h"

#include <QList>
#include <QString>

#include <functional>

// Which device ids answer on a line that several processors share (an
// RS-485 bus, ids 01 .. 50). Each id in turn is greeted as a connect greets
// it ("(" id "hello", up to 16 reads 50 ms apart, the greeting is not
// written again), and an id that answers is told "bye" as a disconnect tells
// it (up to 10 reads 200 ms apart), so that it is left as it was. The scan
// stops reading for an id at the first clear answer; a silent id costs the
// greeting's 16 waits and nothing more. Nothing is shown or sounded, and the
// session (its device id, its connection) is not touched; the meter poll is
// held off meanwhile.
class BusScan
{
public:
    static constexpr int FirstId = 1;
    static constexpr int LastId = 50;

    struct Found {
        int id = 0;
        bool saidBye = false; // the answer to "bye" came too

        bool operator==(const Found &) const = default;
    };

    struct Result {
        QList<Found> answering; // in the order scanned
        int scanned = 0;        // ids greeted
        bool portLost = false;  // the port closed before every id was greeted

        QList<int> ids() const;
    };

    // Told after each id: whether it answered, and whether it said bye.
    using Progress = std::function<void(int id, bool answers, bool saidBye)>;

    explicit BusScan(LinkContext context);

    // Greets each of `ids` on the open port; the read length is put back
    // afterwards. With the port closed nothing is written and the result says
    // portLost.
    Result run(const QList<int> &ids, const Progress &progress = {});

    // The waits of a scan in which `silent` ids never answer and `answering`
    // ids answer the greeting and the bye at the first read.
    static int waitsFor(int silent, int answering);

    // "1,3,7", "1-5,9", "01-50": the ids in ascending order, each once. On
    // anything else, false with the reason in `problem`.
    static bool parseIds(const QString &text, QList<int> *ids, QString *problem);
    // "01 03 07"
    static QString idList(const QList<int> &ids);
    // "3 of 50 ids answer: 01 03 07", or "0 of 50 ids answer"
    static QString summary(const QList<int> &found, qsizetype scanned);

private:
    // Reads up to `reads` times, `waitMs` apart, until what has come in for
    // this frame holds `expected`.
    bool awaitEcho(const QByteArray &expected, int reads, int waitMs);

    LinkContext m_context;
};
