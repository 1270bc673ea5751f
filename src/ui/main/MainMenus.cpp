#include "MainMenus.h"

#include "resources/Artwork.h"
#include "ui/controls/CBmpMenu.h"

#include <QCursor>

namespace {

void setPicture(BmpMenuModel &menu, int command, Artwork::MenuPicture which)
{
    const QPixmap picture = Artwork::menuPicture(which);
    // the same picture checked and unchecked
    menu.setPictures(menu.positionOf(command), picture, picture);
}

} // namespace

BmpMenuModel MainMenus::programMenu(bool connected)
{
    BmpMenuModel menu;
    menu.addItem(QStringLiteral("&Program Restore"), ProgramRestore);
    menu.addItem(QStringLiteral("&Program List "), ProgramList);
    setPicture(menu, ProgramRestore, Artwork::MenuPicture::ProgramRestore);
    setPicture(menu, ProgramList, Artwork::MenuPicture::ProgramList);
    menu.setEnabled(ProgramRestore, connected);
    menu.setEnabled(ProgramList, connected);
    return menu;
}

BmpMenuModel MainMenus::deviceMenu(bool connected)
{
    BmpMenuModel menu;
    menu.addItem(QStringLiteral("Device Information"), DeviceInformation);
    menu.addItem(QStringLiteral("Panel Lock"), PanelLock);
    menu.addItem(QStringLiteral("Externtion Devices"), ExterntionDevices);
    setPicture(menu, DeviceInformation, Artwork::MenuPicture::DeviceInformation);
    setPicture(menu, PanelLock, Artwork::MenuPicture::PanelLock);
    menu.setEnabled(DeviceInformation, connected);
    menu.setEnabled(PanelLock, connected);
    menu.setEnabled(ExterntionDevices, false);
    return menu;
}

MainMenus::MainMenus()
    : m_pointer([] { return QCursor::pos(); })
{ }

void MainMenus::showProgramMenu(QWidget *owner, bool connected)
{
    show(programMenu(connected), owner, ProgramOffset);
}

void MainMenus::showDeviceMenu(QWidget *owner, bool connected)
{
    show(deviceMenu(connected), owner, DeviceOffset);
}

void MainMenus::show(const BmpMenuModel &model, QWidget *owner, QPoint offset)
{
    if (m_open)
        return;
    CBmpMenu menu(0, false, QPixmap(), false);
    menu.attach(model);
    const QPoint at = m_pointer() + offset;
    m_open = &menu;
    menu.track(at.x(), at.y(), owner);
    m_open = nullptr;
}
