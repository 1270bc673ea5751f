#pragma once

#include "model/ProgramImage.h"

#include <QByteArray>

#include <initializer_list>

// The bodies of the commands sent to the device. A frame is "(" + device id
// + body; CommandExchange adds the first two pieces. Numbers are zero-padded
// decimal: byte values "%03d", delays "%06u", band numbers "%02d" counting
// from 00, program slots "%03d".
namespace CommandBody {

// Fields
QByteArray value(int v);         // "%03d"
QByteArray delay(quint32 steps); // "%06u"
QByteArray band(int band);       // "%02d", band 0 is the first band
QByteArray slot(int slot);       // "%03d"
// Channel digits: outputs A .. F are '0' .. '5'; inputs IN-1 and IN-2 are
// '1' and '2'; the input commands that follow the input link send '0' for
// both inputs while the link is on.
char outputDigit(int output);
char inputDigit(int input);
char inputDigit(int input, bool linked);

// Words
QByteArray hello();
QByteArray bye();
QByteArray meterRequest(); // "ME"
QByteArray upload();       // "Q000"; the download "P000" frame comes from buildDownloadFrame

// "$" + code "%03d" + channel + each value "%03d".
QByteArray parameter(int code, char channel, std::initializer_list<int> values);

// Inputs (channel from inputDigit)
QByteArray inputSelectMode(int mode);                                 // "$007" vvv
QByteArray inputLink(char channel, bool on);                          // "$020" c 001/000
QByteArray inputBand(char channel, int band, const PeqBand &b);       // "$021" c bb type freq level q
QByteArray inputBandFrequency(char channel, int band, int freqIndex); // "$022" c bb vvv
QByteArray inputBandLevel(char channel, int band, int levelIndex);    // "$023" c bb vvv
QByteArray inputBandQ(char channel, int band, int qIndex);            // "$024" c bb vvv
QByteArray inputGain(char channel, int code);                         // "$025" c vvv
QByteArray inputPeqOn(char channel, bool on);                         // "$026" c 001/000
QByteArray inputMute(char channel, bool muted);                       // "$027" c 001/000
QByteArray masterDelay(int input, quint32 steps);                     // "$038" 1/2 nnnnnn

// Outputs (0 = A .. 5 = F)
QByteArray outputSource(int output, int source);                     // "$040"
QByteArray outputHighPassType(int output, int type);                 // "$041"
QByteArray outputHighPassFrequency(int output, int freqIndex);       // "$042"
QByteArray outputLowPassType(int output, int type);                  // "$043"
QByteArray outputLowPassFrequency(int output, int freqIndex);        // "$044"
QByteArray outputBand(int output, int band, const PeqBand &b);       // "$045"
QByteArray outputBandFrequency(int output, int band, int freqIndex); // "$046"
QByteArray outputBandLevel(int output, int band, int levelIndex);    // "$047"
QByteArray outputBandQ(int output, int band, int qIndex);            // "$048"
QByteArray outputGain(int output, int code);                         // "$049"
QByteArray outputLimiter(int output, int limiterIndex);              // "$050"
QByteArray outputDelay(int output, quint32 steps);                   // "$051" c nnnnnn
QByteArray outputPolarity(int output, bool inverse);                 // "$052" c 000/001
QByteArray outputOn(int output, bool on);                            // "$053" c 001/000
// "$054" and the masks of outputs A .. E (the mask of F is not sent).
QByteArray linkMasks(const ProgramImage &image);

// Texts kept in the device have fixed lengths: the program name 21
// characters, the program information and the device information 256. A
// shorter text is filled with "." and a longer one cut; every text body goes
// through these, so the dialogs show exactly what is sent.
inline constexpr int ProgramNameLength = ProgramImage::NameLength;
inline constexpr int ProgramInfoLength = ProgramImage::InfoLength;
inline constexpr int DeviceInfoLength = 256;
QByteArray paddedProgramName(const QByteArray &name);
QByteArray paddedProgramInfo(const QByteArray &info);
QByteArray paddedDeviceInfo(const QByteArray &text);

// Program memory
QByteArray describeSlot(int slot);                  // "I" nnn
QByteArray recallSlot(int slot);                    // "R" nnn
QByteArray deleteSlot(int slot);                    // "G" nnn
QByteArray slotRecallLock(int slot, char letter);   // "L" nnn "D"/"E"
QByteArray slotWriteProtect(int slot, char letter); // "W" nnn "D"/"E"
QByteArray storeSlot(int slot);                     // "S" nnn
QByteArray programName(const QByteArray &name);     // "J0002" + 21 characters ("." filled)
QByteArray programInfo(const QByteArray &info);     // "J0003" + 256 characters ("." filled)
QByteArray readDeviceInfo();                        // "X"
QByteArray writeDeviceInfo(const QByteArray &text); // "Y" + 256 characters ("." filled)

// Front panel
QByteArray panelUnlock();    // "CE"
QByteArray panelLock();      // "CD"
QByteArray panelLockState(); // "K"

} // namespace CommandBody
