/*
 * Builds the list of fifty devices and switches the icons of its rows. The image index stored in a
 * row records whether the device answered: markAnsweringDevices() writes it and
 * isMarkedAnswering() reads it. Rows count from 0 and devices from 1, hence the shifts by one.
 */
#include "DeviceList.h"

#include "MainWindowLayout.h"
#include "WindowPieces.h"

#include "resources/Artwork.h"
#include "ui/controls/DialogUnits.h"
#include "ui/controls/OwnerDrawListBox.h"

#include <QFrame>

namespace L = MainWindowLayout;

namespace {
// The values are positions in the list given to setImageList() and must follow its order.
enum DeviceImage { PlainDevice = 0, AnsweringDevice = 1 };
}

OwnerDrawListBox *buildDeviceList(QWidget *window, const DialogUnits &units)
{
    WindowPieces::addLabel(window, units, QStringLiteral("Device Select !"), L::DeviceLabel);
    auto *devices = new OwnerDrawListBox(window);
    devices->setObjectName(QStringLiteral("list1005"));
    devices->setGeometry(units.rect(L::DeviceList));
    devices->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    devices->setImageList({Artwork::deviceIcon(16), Artwork::answeringDeviceIcon(16)}, QSize(16, 16));
    for (int n = 1; n <= 50; ++n)
        devices->addText(QStringLiteral(" Device.........%1").arg(n), PlainDevice);
    devices->setCurrentRow(-1);
    devices->clearSelection();
    WindowPieces::addEtchedFrame(window, units, L::MeterFrame)->lower();
    return devices;
}

void markAnsweringDevices(OwnerDrawListBox *devices, const QList<int> &answering)
{
    // Rewriting all rows clears marks of an earlier scan. Id 5 marks row 4; an id without a row is
    // ignored.
    for (int row = 0; row < devices->count(); ++row) {
        const int image = answering.contains(row + 1) ? AnsweringDevice : PlainDevice;
        devices->item(row)->setData(OwnerDrawListBox::ImageIndexRole, image);
    }
}

bool isMarkedAnswering(const OwnerDrawListBox *devices, int deviceNumber)
{
    return devices->imageIndex(deviceNumber - 1) == AnsweringDevice;
}
