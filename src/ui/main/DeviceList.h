#pragma once

class DialogUnits;
class OwnerDrawListBox;
class QWidget;

// "Device Select !": the fifty device entries, each with the device icon
// (a double click connects), and the etched frame of the meters below it.
// Children of `window`, placed in its dialog units.
OwnerDrawListBox *buildDeviceList(QWidget *window, const DialogUnits &units);
