#pragma once

#include "DelayPanel.h"

class QLabel;

// The master delay of the selected input (IN-1 or IN-2): "$0381" / "$0382"
// with the delay in steps.
class MasterDelayPanel : public DelayPanel
{
    Q_OBJECT

public:
    MasterDelayPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;

protected:
    void refreshFromImage(int channel) override;
    quint32 storedDelay() const override;
    void storeDelay(quint32 steps) override;
    QByteArray delayCommand(quint32 steps) const override;

private:
    QLabel *m_title;
};
