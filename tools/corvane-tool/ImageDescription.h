#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

class ProgramImage;

// A readable description of every field of a program: a tree whose leaves
// hold the stored code and its meaning. Printed as indented text or as JSON.
struct DescriptionNode {
    enum Kind { Object, Array, Leaf };
    Kind kind = Leaf;
    QString key;
    QJsonValue code; // leaves: the stored value (number, list of numbers or text)
    QString text;    // leaves: what it means
    QList<DescriptionNode> children;
};

DescriptionNode describeImage(const ProgramImage &image);
QString descriptionText(const DescriptionNode &root);
QJsonValue descriptionJson(const DescriptionNode &node);

// One field whose stored value differs between two programs, named by its
// place in the description ("outputs / Output-C / outGain").
struct FieldDifference {
    QString path;
    QString expected; // "150 (-15.5 dB)"
    QString actual;
};

// Every field, in the order `show` prints them, whose value differs.
QList<FieldDifference> differingFields(const ProgramImage &expected, const ProgramImage &actual);
