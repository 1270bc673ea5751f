#include "SystemBlock.h"

#include "ChannelMatrix.h"
#include "LinkStatusDisplay.h"
#include "MainWindowLayout.h"
#include "PictureView.h"
#include "WindowPieces.h"

#include "model/ProgramImage.h"
#include "model/ValueTables.h"
#include "resources/Artwork.h"
#include "ui/controls/DialogUnits.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace L = MainWindowLayout;
using WindowPieces::addLabel;

namespace {

QImage systemBlockPicture(const DialogUnits &units)
{
    QList<int> rows;
    for (int y : L::OutputRowY)
        rows << units.y(y + L::CellHeight / 2) - units.y(L::SystemBlock.y());
    return Artwork::systemBlockBackground(units.size(L::SystemBlock.width(), L::SystemBlock.height()), rows);
}

} // namespace

SystemBlock::SystemBlock(QWidget *window, const DialogUnits &units, const ProgramImage &image)
    : m_routing(systemBlockPicture(units))
{
    addLabel(window, units, QStringLiteral("System Block..."), L::SystemBlockLabel);

    m_routingView = new PictureView(window);
    m_routingView->setObjectName(QStringLiteral("systemBlock1242"));
    m_routingView->move(units.point(L::SystemBlock.x(), L::SystemBlock.y()));
    redrawRouting(image);

    for (int y : L::SeparatorY) {
        auto *line = new QLabel(window);
        line->setPixmap(Artwork::separatorLine(QSize(L::SeparatorPixels, 1)));
        line->setGeometry(QRect(units.point(L::SeparatorX, y), QSize(L::SeparatorPixels, 1)));
    }
    for (int i = 0; i < 2; ++i)
        addLabel(window, units, inputName(i), L::InputRowLabels[i], "caption");
    for (int k = 0; k < 6; ++k)
        addLabel(window, units, outputLetter(k), QRect(L::OutputRowLabelX, L::OutputRowLabelY[k], 8, 8), "caption");

    addLabel(window, units, QStringLiteral("Chn Source"), L::ChnSourceLabel);
    m_source = new QComboBox(window);
    m_source->setObjectName(QStringLiteral("combo1205"));
    m_source->setGeometry(units.rect(L::ChnSource));
    m_source->addItems(Tables::sourceTexts());
    m_source->setCurrentIndex(1);

    // Two labels squeezed between the list and the status letters.
    for (QLabel *l : {addLabel(window, units, QStringLiteral("Chn Status"), L::ChnStatusLabel),
                      addLabel(window, units, QStringLiteral("Chn Link Set"), L::ChnLinkSetLabel)}) {
        QFont f = l->font();
        f.setPixelSize(f.pixelSize() - 1);
        l->setFont(f);
    }
    WindowPieces::addEtchedFrame(window, units, L::StatusFrame);
    m_linkStatus = new LinkStatusDisplay(window, units);
    m_matrix = new ChannelMatrix(window, units);
}

void SystemBlock::redrawRouting(const ProgramImage &image)
{
    m_routing.redraw(image);
    m_routingView->setImage(m_routing.image());
}

void SystemBlock::showMutes(const ProgramImage &image)
{
    for (int k = 0; k < ProgramImage::OutputCount; ++k)
        m_matrix->setOutputMuted(k, image.outputOn(k) == 0);
    for (int i = 0; i < ProgramImage::InputCount; ++i)
        m_matrix->setInputMuted(i, image.inMute(i) == 1);
}
