#pragma once

#include "BandEditor.h"
#include "EditorPanel.h"
#include "EqualiserBands.h"

class QLabel;

// The equaliser of the selected output (the lead output of its link group):
// three bands.
class OutputPeqPanel : public EditorPanel
{
    Q_OBJECT

public:
    OutputPeqPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;
    int selectedChannel() const override;
    std::optional<int> linkGroupOutput(int channel) const override { return channel; }
    int selectedBand() const override { return m_editor->selectedBand(); }
    BandEditor *bandEditor() const override { return m_editor; }

    BandEditor &editor() const { return *m_editor; }

protected:
    void refreshFromImage(int channel) override;

private:
    OutputBands m_bands;
    QLabel *m_title;
    BandEditor *m_editor;
};
