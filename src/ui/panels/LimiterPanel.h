#pragma once

#include "EditorPanel.h"

class OwnerDrawListBox;
class QLabel;

// The limiter threshold of the selected output, chosen from the list of 54
// entries ("  Off", then +2.0 down to -24.0 dBFS). A new selection is stored
// and sent ("$050"); a stored index past the list leaves nothing selected.
class LimiterPanel : public EditorPanel
{
    Q_OBJECT

public:
    LimiterPanel(PanelContext &context, QWidget *pageArea);

    void setTitles(const QStringList &titles) override;
    QStringList titles() const override;
    QStringList pageTitles(Page page, int channel) const override;
    int selectedChannel() const override;
    std::optional<int> linkGroupOutput(int channel) const override { return channel; }

    OwnerDrawListBox *thresholdList() const { return m_list; }

protected:
    void refreshFromImage(int channel) override;

private:
    void selectionChanged();

    QLabel *m_title;
    OwnerDrawListBox *m_list;
    bool m_refreshing = false;
};
