#pragma once

#include "model/BandActiveFlags.h"
#include "model/ProgramImage.h"

#include <QList>

#include <array>
#include <complex>
#include <vector>

// Complex responses: the same analog prototypes whose magnitudes the graph
// draws, with their phase, so that outputs can be added the way their
// loudspeakers add in the air.
//
// Each filter and band is written as H(s) at s = j f / fc. Its magnitude in
// dB is exactly the graph's value for the same frequency ratio; the notch
// keeps the graph's floor (0.0001 added to its magnitude along its own phase),
// so its centre is -80 dB here as well.
//
// Frequencies are real ones. A band or filter sits at the frequency its step
// shows (FrequencyTable entry n - 1), and is evaluated at the frequency asked
// for. The graph evaluates the low-pass and the bands one table entry higher
// at both ends of the ratio; the rounded table values make the two readings
// differ slightly, so an output's complex response at a plot point can be a
// little off its graph curve (most at point 0, which the graph draws off the
// picture). The high-pass reads the same in both.
//
// Stored codes are read as FilterResponse.h describes: a code outside its
// range is read as the range check would reset it. Frequency ratios beyond
// 1e-20 .. 1e20, far outside any sound, are held at those bounds, so every
// value stays finite whatever frequency is asked for.
namespace Response {

using Complex = std::complex<double>;

// Crossover filter `type` (0 .. 4 Butterworth of order 2 .. 6, 5 .. 9 Bessel
// of order 2 .. 6 with the graph's frequency scale, 10 / 11 Linkwitz-Riley as
// the square of the first / second order Butterworth) with its cut-off at
// fcHz, at frequency hz. The high-pass is the low-pass with s -> 1/s. An
// unknown type, or a frequency that is not positive, gives 1.
Complex crossoverComplex(int type, bool highPass, double fcHz, double hz);

// The frequency a band is centred at: the one its step shows.
double bandCentreHz(const PeqBand &band);

// One equaliser band (peaking, bandpass, shelves, notch; None is 1) at hz,
// centred at its own frequency, or at centreHz.
Complex bandComplex(const PeqBand &band, double hz);
Complex bandComplex(const PeqBand &band, double hz, double centreHz);

// The same for many frequencies of one band: gain, Q and centre are worked
// out once.
class ComplexBand
{
public:
    ComplexBand() = default; // a band of type None
    explicit ComplexBand(const PeqBand &band);
    ComplexBand(const PeqBand &band, double centreHz);
    // At frequency hz, or at the ratio hz / centre.
    Complex at(double hz) const { return atRatio(hz / m_centre); }
    Complex atRatio(double ratio) const;

    bool operator==(const ComplexBand &) const = default;

private:
    int m_type = 0;
    double m_a = 1.0; // 10^(G / 40)
    double m_q = 1.0;
    double m_shelfRoot = 1.0; // sqrt(2A) of the device's shelves
    double m_centre = 1.0;    // Hz
};

// The path of the programme signal to the loudspeakers.
//
// The same signal is taken to be at both inputs. An output fed from IN-1 or
// IN-2 passes that input's stage: its equaliser when "PEQ ON" (active bands
// only), its gain and mute, and its master delay. An output on MIX takes the
// average of both input stages, which is one input's stage when the two
// inputs are set alike. Then the output's own stage: the crossover pair and
// the three bands (active ones only), the gain, the polarity and the delay.
// An output in a link group has its crossover, bands, gain, polarity and
// delay from the group's lead output, as every output panel edits them; its
// source and its mute are its own. A gain "Off" or a mute is silence.
//
// Output numbers outside 0 .. 5 are held to the nearest output.

// One input's stage.
class InputStage
{
public:
    InputStage() = default; // silent
    InputStage(const ProgramImage &image, const BandActiveFlags &flags, int input);
    Complex at(double hz) const;

    // Equal stages give equal responses at every frequency.
    bool operator==(const InputStage &) const = default;

private:
    std::array<ComplexBand, ProgramImage::InputBandCount> m_bands{};
    int m_bandCount = 0;
    double m_scale = 0.0; // gain, 0 when silent
    double m_delaySeconds = 0.0;
};

// One output's own stage, and how much of each input stage it takes.
class OutputStage
{
public:
    OutputStage(const ProgramImage &image, const BandActiveFlags &flags, int output);
    Complex at(double hz) const;
    // 1 for its source, 1/2 for each input on MIX, 0 for all when muted.
    double inputShare(int input) const { return m_inputShare[size_t(input)]; }

    // Equal stages give equal responses at every frequency.
    bool operator==(const OutputStage &) const = default;

private:
    std::array<double, ProgramImage::InputCount> m_inputShare{};
    std::array<ComplexBand, ProgramImage::OutputBandCount> m_bands{};
    int m_bandCount = 0;
    int m_hpType = 0;
    double m_hpCutOff = 0.0; // Hz, 0 when Off
    int m_lpType = 0;
    double m_lpCutOff = 0.0; // Hz, 0 when Off
    double m_scale = 0.0;    // gain and polarity, 0 when silent
    double m_delaySeconds = 0.0;
};

// Several outputs, each with its input stages, evaluated together: each
// input stage is worked out once per frequency for all of them.
class OutputSum
{
public:
    OutputSum(const ProgramImage &image, const BandActiveFlags &flags, const QList<int> &outputs);
    // The sum of the outputs' complex responses at hz.
    Complex at(double hz) const;

private:
    std::array<InputStage, ProgramImage::InputCount> m_inputs;
    std::vector<OutputStage> m_outputs;
};

// One output's complex response at hz; without flags, every band that is not
// None is active (as after loading a program).
Complex outputComplex(const ProgramImage &image, int output, double hz);
Complex outputComplex(const ProgramImage &image, const BandActiveFlags &flags, int output, double hz);

// 20 log10 |h| in dB. Below SilenceDb, silence included, everything reads
// SilenceDb, so a complete cancellation stays a finite number.
constexpr double SilenceDb = -200.0;
double magnitudeDb(Complex h);

// 20 log10 |sum of the outputs' complex responses| at hz, in dB. Each entry
// of `outputs` adds its output once.
double sumDb(const ProgramImage &image, const QList<int> &outputs, double hz);
// The same at many frequencies, with the band switches given.
std::vector<double> sumCurveDb(const ProgramImage &image, const BandActiveFlags &flags, const QList<int> &outputs,
                               const std::vector<double> &frequencies);

// The frequencies of the 122 plot points as the graph's axis shows them
// (16 Hz, then 20 Hz .. 20 kHz), and a fine grid of 1/24 octave from 20 Hz:
// 20 Hz x 2^(k / 24), k = 0 .. 239.
constexpr int FineGridCount = 240;
std::vector<double> plotGridHz();
std::vector<double> fineGridHz();

} // namespace Response
