#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>
#include <QString>

class PanelContext;

// The bands an equaliser panel edits, and what differs between the input
// and the output panels: where the bands are stored, their switches, which
// commands carry them and which graph view shows them. The band editor works
// through this and nothing else.
class EqualiserBands
{
public:
    // The three values of a band that have a field and a scroll bar.
    enum class Field { Frequency, Q, Level };

    explicit EqualiserBands(PanelContext &context)
        : m_context(context)
    { }
    virtual ~EqualiserBands() = default;

    virtual int bandCount() const = 0;
    // The channel being edited as the operator knows it ("IN-1", "Output-A").
    virtual QString channelName() const = 0;

    // The band of the channel being edited.
    virtual PeqBand band(int band) const = 0;
    // Store a type or a value (into every channel that follows the edit).
    virtual void setType(int band, int type) = 0;
    virtual void setField(int band, Field field, int value) = 0;

    // The band switch (0 = off): stored for every channel that follows.
    virtual void setSwitch(int band, bool on) = 0;
    // The band's picture is green in the band column.
    virtual bool inUse(int band) const = 0;
    // The band's switch shows "ON" after a refresh.
    virtual bool switchShowsOn(int band) const = 0;

    // The command of a whole band (type, frequency, level, Q) with `type`
    // in place of the stored one, and the command of one field.
    virtual QByteArray bandCommand(int band, int type) const = 0;
    virtual QByteArray fieldCommand(int band, Field field, int value) const = 0;

    // Draws the channel's view on the graph with `band` highlighted and
    // shows it.
    virtual void redraw(int band) = 0;

    // Sends a command to the device (when the port is open).
    void send(const QByteArray &body);

    static int fieldOf(const PeqBand &band, Field field);

protected:
    PanelContext &context() const { return m_context; }

private:
    PanelContext &m_context;
};

// The eleven bands of the selected input. While the inputs are linked every
// change goes to both inputs and the commands address input "0".
class InputBands : public EqualiserBands
{
public:
    using EqualiserBands::EqualiserBands;

    int bandCount() const override { return ProgramImage::InputBandCount; }
    QString channelName() const override;
    PeqBand band(int band) const override;
    void setType(int band, int type) override;
    void setField(int band, Field field, int value) override;
    void setSwitch(int band, bool on) override;
    bool inUse(int band) const override;
    bool switchShowsOn(int band) const override;
    QByteArray bandCommand(int band, int type) const override;
    QByteArray fieldCommand(int band, Field field, int value) const override;
    void redraw(int band) override;

private:
    int input() const;
    char channel() const;
    // The inputs a change goes to.
    QList<int> targets() const;
};

// The three bands of the selected output (the lead output of its link group).
class OutputBands : public EqualiserBands
{
public:
    using EqualiserBands::EqualiserBands;

    int bandCount() const override { return ProgramImage::OutputBandCount; }
    QString channelName() const override;
    PeqBand band(int band) const override;
    void setType(int band, int type) override;
    void setField(int band, Field field, int value) override;
    void setSwitch(int band, bool on) override;
    bool inUse(int band) const override;
    bool switchShowsOn(int band) const override;
    QByteArray bandCommand(int band, int type) const override;
    QByteArray fieldCommand(int band, Field field, int value) const override;
    void redraw(int band) override;

private:
    int output() const;
};
