#pragma once

#include "DelayPanel.h"

class DisplayEdit;
class QLabel;

// The delay of the selected output ("$051") and the total delay its signal
// receives: the master delay of the input that feeds the picked output
// plus the output's own delay; an output fed from the mix has no master
// delay.
class OutputDelayPanel : public DelayPanel
{
    Q_OBJECT

public:
    OutputDelayPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;
    int selectedChannel() const override;
    std::optional<int> linkGroupOutput(int channel) const override { return channel; }
    // The total counts in the master delay of the output's source.
    bool followsSource() const override { return true; }

    DisplayEdit *totalMsField() const { return m_totalMs; }
    DisplayEdit *totalMetresField() const { return m_totalMetres; }
    DisplayEdit *totalFeetField() const { return m_totalFeet; }
    DisplayEdit *totalInchesField() const { return m_totalInches; }

protected:
    void refreshFromImage(int channel) override;
    quint32 storedDelay() const override;
    void storeDelay(quint32 steps) override;
    QByteArray delayCommand(quint32 steps) const override;
    void delayShown() override;

private:
    QLabel *m_title;
    DisplayEdit *m_totalMs = nullptr;
    DisplayEdit *m_totalMetres = nullptr;
    DisplayEdit *m_totalFeet = nullptr;
    DisplayEdit *m_totalInches = nullptr;
};
