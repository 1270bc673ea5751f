#pragma once

#include <QList>
#include <QString>

class ProgramImage;

// Every field of a program as one flat list, named and explained the way
// "corvane-tool show" prints them: the name is the path of keys through
// show's tree ("outputs/Output-C/bands/band 2/levelIndex"), the code is the
// stored value as show writes it (numbers, quoted texts, hex bytes in
// quotes), and the meaning is show's text for it ("3.0 dB").
struct ProgramFieldValue {
    QString name;
    QString code;
    QString meaning;
    // false when the meaning is a fixed label ("opaque", "program name")
    // that says nothing about the value
    bool meaningDependsOnValue = true;
    // false for what a trip through the device does not carry: the program
    // number and valid flag (the device's own), the reserved header, system
    // and output bytes and the trailer
    bool carriedByDevice = true;

    // The code, with the meaning in parentheses when it depends on the value.
    QString valueText() const;
};

namespace ProgramFields {

// In show's order. The opaque input table is listed value by value
// ("inputs/IN-1/inTable/value 7").
QList<ProgramFieldValue> list(const ProgramImage &image);

// The meanings of values, as show writes them.
QString frequencyText(int entry); // the table's text with " Hz" or " kHz", "?" outside the table
QString delayText(quint32 steps); // "%.4f ms, %.4f m, %04d ft %.2f in"
QString gainText(int code);       // the level in dB, "Off" for code 0

} // namespace ProgramFields
