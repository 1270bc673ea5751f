#pragma once

#include <QByteArray>
#include <QObject>

class OwnerDrawButton;
class PanelContext;
class ProgramImage;
class QLabel;
class QWidget;
struct BandActiveFlags;

// The input equaliser switch ("PEQ ON") and the input link, which the input
// equaliser panel and the gain panel both carry. While the inputs are linked
// both switches act on both inputs and their commands address input "0".
namespace InputSwitches {

// "PEQ ON" switched on or off for the selected input (both while linked).
// Off saves the live band switches of the 11 bands and clears them, on puts
// the saved ones back. Returns the "$026" body.
QByteArray switchPeq(ProgramImage &image, BandActiveFlags &flags, int selectedInput, bool on);

// The input link switched. On copies the selected input onto the other (the
// 11 bands, their live switches, the gain and "PEQ ON") before the link
// byte is set; off copies nothing. The channel digit is taken before the
// link byte changes. Returns the "$020" body.
QByteArray switchLink(ProgramImage &image, BandActiveFlags &flags, int selectedInput, bool on);

} // namespace InputSwitches

// The widgets of the two switches on a panel: the push-like "PEQ ON" check
// box (1432) with its green (1263) and grey (1262) lamps, and the link check
// box (1468) with its label (1264). The panel places them; a click stores
// the change, tells the panel, and sends the command.
class InputSwitchControls : public QObject
{
    Q_OBJECT

public:
    InputSwitchControls(PanelContext &context, QWidget *panel);

    OwnerDrawButton *peqOnBox() const { return m_peqOn; }
    QLabel *greenLamp() const { return m_greenLamp; }
    QLabel *greyLamp() const { return m_greyLamp; }
    OwnerDrawButton *linkBox() const { return m_link; }
    QLabel *linkLabel() const { return m_linkLabel; }

    // Places the lamps (both at one place) and sizes their pictures.
    void setLampGeometry(const QRect &rect);

    // Both boxes from the image (the selected input's "PEQ ON", the link);
    // with `showLamps` also the caption and the lamp of "PEQ ON".
    void refresh(bool showLamps = true);
    // "PEQ ON" / "PEQ OFF" and the lamp that goes with the box's state.
    void showPeqState();
    void hideLamps();

signals:
    // "PEQ ON" was switched and stored; the command follows this signal.
    void peqSwitched(bool on);
    // The link was switched, stored and sent.
    void linkSwitched(bool on);

private:
    void peqClicked();
    void linkClicked();

    PanelContext &m_context;
    OwnerDrawButton *m_peqOn;
    QLabel *m_greenLamp;
    QLabel *m_greyLamp;
    OwnerDrawButton *m_link;
    QLabel *m_linkLabel;
};
