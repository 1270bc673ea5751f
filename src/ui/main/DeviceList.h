#pragma once

#include <QList>

class DialogUnits;
class OwnerDrawListBox;
class QWidget;

// "Device Select !": the fifty device entries, each with the device icon
// (a double click connects), and the etched frame of the meters below it.
// Children of `window`, placed in its dialog units.
OwnerDrawListBox *buildDeviceList(QWidget *window, const DialogUnits &units);

// Gives the entries of the ids that answered the last bus scan their own
// icon, and the others the plain device icon again.
void markAnsweringDevices(OwnerDrawListBox *devices, const QList<int> &answering);
// Whether entry `deviceNumber` (1 .. 50) carries the answering icon.
bool isMarkedAnswering(const OwnerDrawListBox *devices, int deviceNumber);
