#include "CommandTable.h"

#include <algorithm>
#include <iterator>

namespace CommandTable {

namespace {

struct Shape {
    const char *lead; // fixed leading characters
    int length;       // body length
};

// No complete body is the beginning of a longer one, so the first
// characters always decide the length.
constexpr Shape Shapes[]
    = {
        {"hello", 5},   {"bye", 3},   {"ME", 2},    {"P000", 1019}, // 1022-character frame
        {"Q000", 4},    {"$007", 7},                                // mode
        {"$020", 8},                                                // channel, value
        {"$021", 19},                                               // channel, band, type, frequency, level, Q
        {"$022", 10},                                               // channel, band, value
        {"$023", 10},   {"$024", 10}, {"$025", 8},  {"$026", 8},    {"$027", 8}, {"$038", 11}, // channel, six digits
        {"$040", 8},    {"$041", 8},  {"$042", 8},  {"$043", 8},    {"$044", 8}, {"$045", 19},
        {"$046", 10},   {"$047", 10}, {"$048", 10}, {"$049", 8},    {"$050", 8}, {"$051", 11},
        {"$052", 8},    {"$053", 8},  {"$054", 19}, // five masks
        {"I", 4},       {"R", 4},     {"S", 4},     {"G", 4},       {"L", 5},    {"W", 5},
        {"J0002", 26},              // 21-character name
        {"J0003", 261},             // 256-character information
        {"X", 1},       {"Y", 257}, // 256-character device information
        {"CE", 2},      {"CD", 2},    {"K", 1},
};

} // namespace

Match match(const QByteArray &body)
{
    bool couldGrow = false;
    for (const Shape &s : Shapes) {
        const QByteArray lead = QByteArray::fromRawData(s.lead, qsizetype(std::char_traits<char>::length(s.lead)));
        if (body.size() <= lead.size()) {
            if (lead.startsWith(body)) {
                if (body.size() == s.length)
                    return Match::Complete;
                couldGrow = true;
            }
        } else if (body.startsWith(lead)) {
            if (body.size() == s.length)
                return Match::Complete;
            if (body.size() < s.length)
                couldGrow = true;
        }
    }
    return couldGrow ? Match::NeedMore : Match::Unknown;
}

int bodyLength(const QByteArray &body)
{
    for (const Shape &s : Shapes)
        if (body.startsWith(s.lead))
            return s.length;
    return -1;
}

int maxBodyLength()
{
    return std::max_element(std::begin(Shapes), std::end(Shapes),
                            [](const Shape &a, const Shape &b) { return a.length < b.length; })
        ->length;
}

} // namespace CommandTable
