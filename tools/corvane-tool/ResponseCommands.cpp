/*
 * Turns a configuration file into a frequency response, printed as CSV by cmdResponse or drawn
 * into a PNG by cmdGraph. Both take the same path: parseOptions gathers raw text in Options,
 * parseChannel and parseBand turn it into indices counted from 0, and the file is loaded only once
 * the arguments have been accepted. loadChannel then fills the image and the GraphSelection from
 * which the curve or picture is made. With --sum, cmdResponse leaves this path early for printSum,
 * which works on a list of outputs and has no selection. Wrong arguments end in
 * Exit::BadArguments, an unusable file in Exit::Usage.
 */
#include "ToolCommands.h"

#include "files/SafeFile.h"
#include "model/BandActiveFlags.h"
#include "model/LinkGroups.h"
#include "model/ProgramImage.h"
#include "response/ChannelResponse.h"
#include "response/ComplexResponse.h"
#include "response/CrossoverResponse.h"
#include "response/FilterResponse.h"
#include "response/ResponseGraph.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QImageWriter>

#include <optional>

namespace {

// The channel a command works on.
struct Channel {
    bool isOutput = true;
    int index = 0; // output 0 .. 5 or input 0 .. 1
};

// Options shared by `response` and `graph`; each command says which it takes.
struct Options {
    // These hold the words as typed; an empty string means the option was not given, or was given
    // an empty value.
    QString file;
    QString output;
    QString input;
    QString curve;
    // The word that followed "band", still counted from 1 and not yet checked; parseBand does that
    // once the channel is known.
    QString curveBand;
    QString view;
    QString band;
    QString png;
    QString sum;
    QString grid;
};

// "--curve band N" takes two words; they go to the parser as one value,
// "band N".
QStringList joinCurveBand(const QStringList &args)
{
    QStringList joined;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // What follows "--" is a file name even if it reads "--curve", so the rest is copied as it
        // stands, the "--" included.
        if (a == QLatin1String("--")) {
            joined << args.mid(i);
            break;
        }
        // value() gives an empty string past the end of the list, so looking one word ahead needs
        // no bounds check.
        const bool spaced = a == QLatin1String("--curve") && args.value(i + 1) == QLatin1String("band");
        const bool glued = a == QLatin1String("--curve=band");
        // Joined only when a word follows "band". Otherwise the words pass through unchanged, the
        // parser yields the bare value "band", and parseOptions reports the missing number.
        if ((spaced && i + 2 < args.size()) || (glued && i + 1 < args.size())) {
            // Leaves i on the number, and the loop's own step then passes it. With "F.kvr --curve
            // band 3", i goes from 1 to 3 and the list becomes "F.kvr", "--curve", "band 3".
            i += spaced ? 2 : 1;
            joined << QStringLiteral("--curve") << QLatin1String("band ") + args[i];
        } else {
            joined << a;
        }
    }
    return joined;
}

// Reads the arguments. `valued` lists the options the command takes, all
// with a value; --curve takes one word, or "band" and a number.
int parseOptions(const char *command, const QStringList &args, const QStringList &valued, Options &o, ToolIo io)
{
    auto fail = [&](const QString &why) {
        io.err << command << ": " << why << "\n";
        return Exit::BadArguments;
    };
    QCommandLineParser parser;
    // QCommandLineOption wants the name without its dashes, hence mid(2); the same cut is needed
    // when the value is read back below.
    for (const QString &option : valued)
        parser.addOption(QCommandLineOption(option.mid(2), QString(), QStringLiteral("value")));
    // Exit::HelpAsked comes back this way too and is passed on untouched for main to handle. An
    // option given twice has been refused by then, so value() below has a single candidate.
    if (const int rc = readArguments(QLatin1String(command), parser, joinCurveBand(args), io); rc != Exit::Ok)
        return rc;
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return fail(QStringLiteral("give one file name (found \"%1\" and \"%2\")").arg(files[0], files[1]));
    o.file = files.value(0);
    // Only the options the command declared are asked for; the other fields of Options stay empty.
    // The last branch catches whatever is not named before it, so a new option needs its own case
    // here or its value lands in png.
    for (const QString &option : valued) {
        QString *target = option == QLatin1String("--output")  ? &o.output
                          : option == QLatin1String("--input") ? &o.input
                          : option == QLatin1String("--curve") ? &o.curve
                          : option == QLatin1String("--view")  ? &o.view
                          : option == QLatin1String("--band")  ? &o.band
                          : option == QLatin1String("--sum")   ? &o.sum
                          : option == QLatin1String("--grid")  ? &o.grid
                                                               : &o.png;
        *target = parser.value(option.mid(2));
    }
    if (o.curve == QLatin1String("band"))
        return fail(QStringLiteral("--curve band needs a band number"));
    // "band 3" is split into curve "band" and curveBand "3"; 5 is the length of "band " with its
    // space.
    if (o.curve.startsWith(QLatin1String("band "))) {
        o.curveBand = o.curve.mid(5);
        o.curve = QStringLiteral("band");
    }
    if (o.file.isEmpty())
        return fail(QStringLiteral("give a configuration file (FILE.kvr)"));
    // Exactly one of the three must be set. parseChannel depends on this: when output is empty it
    // takes input as the one that was given.
    const int channels = int(!o.output.isEmpty()) + int(!o.input.isEmpty()) + int(!o.sum.isEmpty());
    if (channels != 1)
        return fail(valued.contains(QLatin1String("--sum"))
                        ? QStringLiteral("give either --output A..F, --input 1|2 or --sum A,B[,...]")
                        : QStringLiteral("give either --output A..F or --input 1|2"));
    return Exit::Ok;
}

// Turns the letter or digit into an index: "c" and "C" both give output 2, "2" gives input 1. Call
// it only after parseOptions has succeeded and --sum has been ruled out, since otherwise both
// strings may be empty and the message would blame --input.
std::optional<Channel> parseChannel(const char *command, const Options &o, ToolIo io)
{
    if (!o.output.isEmpty()) {
        const QString letter = o.output.toUpper();
        if (letter.size() == 1 && letter[0] >= QLatin1Char('A') && letter[0] <= QLatin1Char('F'))
            return Channel{true, letter[0].unicode() - 'A'};
        io.err << command << ": --output takes a letter A .. F, not \"" << o.output << "\"\n";
        return std::nullopt;
    }
    if (o.input == QLatin1String("1") || o.input == QLatin1String("2"))
        return Channel{false, o.input.toInt() - 1};
    io.err << command << ": --input takes 1 or 2, not \"" << o.input << "\"\n";
    return std::nullopt;
}

// Band number counted from 1, returned counted from 0.
std::optional<int> parseBand(const char *command, const QString &text, const Channel &channel, ToolIo io)
{
    // Outputs and inputs have different band counts, so the channel has to be parsed before the
    // band.
    const int count = channel.isOutput ? ProgramImage::OutputBandCount : ProgramImage::InputBandCount;
    bool ok = false;
    const int n = text.toInt(&ok);
    // Text that is no number leaves ok false; "0" is caught by the lower bound. An accepted "3" is
    // returned as 2.
    if (!ok || n < 1 || n > count) {
        io.err << command << ": band numbers of " << (channel.isOutput ? "an output" : "an input") << " are 1 .. "
               << count << ", not \"" << text << "\"\n";
        return std::nullopt;
    }
    return n - 1;
}

// Loads the file as the program opens it: fields out of range are reset.
bool loadChecked(const QString &file, ProgramImage &image, ToolIo io)
{
    ConfigFile::LoadResult loaded;
    if (!loadForTool(file, image, Loading::Checked, io, &loaded))
        return false;
    // Reset fields do not stop the command: it goes on with the corrected values and its exit code
    // is unchanged. The notice goes to the error stream so that it never mixes with the CSV.
    if (loaded.dataError)
        io.err << file << ": fields out of range were reset (\"corvane-tool check\" lists them)\n";
    return true;
}

// Loads the file and builds the selection as the main window would have it.
bool loadChannel(const char *command, const QString &file, const Channel &channel, ProgramImage &image,
                 GraphSelection &selection, ToolIo io)
{
    if (!loadChecked(file, image, io))
        return false;
    if (channel.isOutput) {
        selection.pickedOutput = channel.index;
        // The picked output is kept as the user named it, while the selected one becomes the lead
        // of its link group. If B is linked under A, pickedOutput is 1 and selectedOutput 0, and
        // the response is computed from output 0. For an unlinked output both are equal and no
        // notice is printed.
        selection.selectedOutput = LinkGroups::leadOutput(image.linkMask(channel.index));
        if (selection.selectedOutput != channel.index)
            io.err << command << ": output " << outputLetter(channel.index) << " is linked; its lead output "
                   << outputLetter(selection.selectedOutput) << " sets its response\n";
    } else {
        selection.selectedInput = channel.index;
    }
    return true;
}

// Four decimals, never "-0.0000".
QString dbText(double db)
{
    QString text = QString::number(db, 'f', 4);
    // The sign has to be judged after rounding: -0.00003 is formatted as "-0.0000" and loses its
    // minus here, while -0.00006 becomes "-0.0001" and keeps it.
    if (text == QLatin1String("-0.0000"))
        text.remove(0, 1);
    return text;
}

// "A,b,C" as outputs 0, 1, 2, each named once.
std::optional<QList<int>> parseOutputList(const QString &text, ToolIo io)
{
    QList<int> outputs;
    // split() keeps empty parts, so "A,,B" and "A," produce an empty item, which the length test
    // below refuses.
    for (const QString &item : text.split(QLatin1Char(','))) {
        const QString letter = item.trimmed().toUpper();
        if (letter.size() != 1 || letter[0] < QLatin1Char('A') || letter[0] > QLatin1Char('F')) {
            io.err << "response: --sum takes output letters A .. F separated by commas, not \"" << text << "\"\n";
            return std::nullopt;
        }
        const int output = letter[0].unicode() - 'A';
        // The letter is already in upper case, so "a,A" counts as a repeat too. Without this test
        // the same output would be handed to the sum twice.
        if (outputs.contains(output)) {
            io.err << "response: --sum names output " << letter << " twice\n";
            return std::nullopt;
        }
        outputs << output;
    }
    return outputs;
}

// The acoustic sum of the outputs: one line per frequency of the grid, the
// header naming the outputs ("db_A+B").
int printSum(const Options &o, ToolIo io)
{
    // --curve picks a part of one channel's response and has no meaning for a sum; it is refused
    // rather than ignored.
    if (!o.curve.isEmpty()) {
        io.err << "response: --curve does not go with --sum\n";
        return Exit::BadArguments;
    }
    const QString grid = o.grid.isEmpty() ? QStringLiteral("plot") : o.grid;
    if (grid != QLatin1String("plot") && grid != QLatin1String("fine")) {
        io.err << "response: --grid takes plot or fine, not \"" << grid << "\"\n";
        return Exit::BadArguments;
    }
    const std::optional<QList<int>> outputs = parseOutputList(o.sum, io);
    if (!outputs)
        return Exit::BadArguments;

    ProgramImage image;
    if (!loadChecked(o.file, image, io))
        return Exit::Usage;
    QStringList names;
    // Unlike loadChannel, this does not replace a linked output by its lead: the list keeps the
    // outputs as named, and the lead is looked up only for the notice. The header follows the
    // order typed, so "B,a" gives "db_B+A".
    for (int output : *outputs) {
        names << outputLetter(output);
        const int lead = LinkGroups::leadOutput(image.linkMask(output));
        if (lead != output)
            io.err << "response: output " << outputLetter(output) << " is linked; its lead output "
                   << outputLetter(lead) << " sets its filters, bands, gain, polarity and delay\n";
    }

    const std::vector<double> hz = grid == QLatin1String("fine") ? Response::fineGridHz() : Response::plotGridHz();
    // The levels come back in the order of hz, one for each frequency, which is why a single index
    // serves both in the loop below. The point column is that index, counted from 0 on either
    // grid.
    const std::vector<double> levels = Response::sumCurveDb(image, BandActiveFlags::fromImage(image), *outputs, hz);
    io.out << "point,frequency_hz,db_" << names.join(QLatin1Char('+')) << ",row\n";
    for (size_t k = 0; k < hz.size(); ++k)
        io.out << k << ',' << QString::number(hz[k], 'g', 10) << ',' << dbText(levels[k]) << ','
               << Response::rowOf(levels[k]) << '\n';
    return Exit::Ok;
}

} // namespace

// Prints one curve of one channel, or hands over to printSum. The curve name and band are checked
// in full before the file is loaded, so a typing mistake is reported even when the file is
// missing.
int cmdResponse(const QStringList &args, ToolIo io)
{
    Options o;
    if (const int rc = parseOptions("response", args,
                                    {QStringLiteral("--output"), QStringLiteral("--input"), QStringLiteral("--curve"),
                                     QStringLiteral("--sum"), QStringLiteral("--grid")},
                                    o, io);
        rc != Exit::Ok)
        return rc;
    // Must come before parseChannel: with --sum both --output and --input are empty, and
    // parseChannel would complain about the input.
    if (!o.sum.isEmpty())
        return printSum(o, io);
    if (!o.grid.isEmpty()) {
        io.err << "response: --grid goes with --sum\n";
        return Exit::BadArguments;
    }
    const std::optional<Channel> channel = parseChannel("response", o, io);
    if (!channel)
        return Exit::BadArguments;

    const QString curveName = o.curve.isEmpty() ? QStringLiteral("total") : o.curve;
    // Stays empty unless the curve is "band N"; further down its having a value is what selects
    // the single-band branch.
    std::optional<int> band;
    if (curveName == QLatin1String("band")) {
        band = parseBand("response", o.curveBand, *channel, io);
        if (!band)
            return Exit::BadArguments;
    } else if (curveName == QLatin1String("crossover")) {
        // Inputs have no crossover curve here, so the name is refused instead of falling back to
        // the total.
        if (!channel->isOutput) {
            io.err << "response: --curve crossover is for outputs only\n";
            return Exit::BadArguments;
        }
    } else if (curveName != QLatin1String("total")) {
        io.err << "response: --curve takes total, crossover or band N, not \"" << curveName << "\"\n";
        return Exit::BadArguments;
    }

    ProgramImage image;
    GraphSelection selection;
    if (!loadChannel("response", o.file, *channel, image, selection, io))
        return Exit::Usage;
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);

    ResponseCurve curve;
    if (band) {
        // A single band is computed from its own settings alone: the active flags are not passed,
        // whereas the totals below receive them. For a linked output the band is read from the
        // lead, through selectedOutput.
        curve = Response::bandResponse(channel->isOutput ? image.outputBand(selection.selectedOutput, *band)
                                                         : image.inputBand(selection.selectedInput, *band));
    } else if (channel->isOutput) {
        // As the graph's refresh does: the crossover row first, then the total.
        CrossoverResponse crossover;
        // update() returns the crossover's own curve, and the object it ran on is then given to
        // outputTotal. Both calls must therefore name the same output, and the update cannot be
        // skipped when only the total is wanted.
        const ResponseCurve pair = crossover.update(image, selection.selectedOutput);
        curve = curveName == QLatin1String("crossover")
                    ? pair
                    : Response::outputTotal(image, flags, selection.selectedOutput, crossover);
    } else {
        curve = Response::inputTotal(image, flags, selection.selectedInput);
    }

    io.out << "point,frequency_hz,db,row\n";
    // Point i ties the columns together: the frequency from the axis, and the level and row from
    // the same position in the curve's two arrays.
    for (int i = 0; i < Response::PointCount; ++i)
        io.out << i << ',' << QString::number(Response::axisFrequency(i), 'g', 10) << ',' << dbText(curve.db[size_t(i)])
               << ',' << curve.rows[size_t(i)] << '\n';
    return Exit::Ok;
}

// Draws one view of one channel and writes it as a PNG. It needs a QGuiApplication, which main
// creates because of this command's needsGui flag.
int cmdGraph(const QStringList &args, ToolIo io)
{
    Options o;
    if (const int rc = parseOptions("graph", args,
                                    {QStringLiteral("--output"), QStringLiteral("--input"), QStringLiteral("--view"),
                                     QStringLiteral("--band"), QStringLiteral("--png")},
                                    o, io);
        rc != Exit::Ok)
        return rc;
    const std::optional<Channel> channel = parseChannel("graph", o, io);
    if (!channel)
        return Exit::BadArguments;
    // parseOptions does not insist on --png, so its absence is caught here, before any loading or
    // drawing.
    if (o.png.isEmpty()) {
        io.err << "graph: give --png OUT.png\n";
        return Exit::BadArguments;
    }

    // Without --view, an output shows its crossover and an input its PEQ, since the crossover view
    // is refused for inputs just below.
    const QString view = !o.view.isEmpty()   ? o.view
                         : channel->isOutput ? QStringLiteral("crossover")
                                             : QStringLiteral("peq");
    if (view != QLatin1String("crossover") && view != QLatin1String("peq") && view != QLatin1String("gain")) {
        io.err << "graph: --view takes crossover, peq or gain, not \"" << view << "\"\n";
        return Exit::BadArguments;
    }
    if (view == QLatin1String("crossover") && !channel->isOutput) {
        io.err << "graph: --view crossover is for outputs only\n";
        return Exit::BadArguments;
    }
    if (view == QLatin1String("gain") && channel->isOutput) {
        io.err << "graph: --view gain is for inputs only\n";
        return Exit::BadArguments;
    }
    // Passed on as it is when --band is absent; real bands start at 0, so -1 cannot be mistaken
    // for one.
    int highlighted = -1; // none
    if (!o.band.isEmpty()) {
        // The default view counts as well: "--output A --band 2" without --view means the
        // crossover view and is refused, while "--input 1 --band 2" is accepted.
        if (view != QLatin1String("peq")) {
            io.err << "graph: --band goes with --view peq\n";
            return Exit::BadArguments;
        }
        const std::optional<int> band = parseBand("graph", o.band, *channel, io);
        if (!band)
            return Exit::BadArguments;
        highlighted = *band;
    }

    ProgramImage image;
    GraphSelection selection;
    if (!loadChannel("graph", o.file, *channel, image, selection, io))
        return Exit::Usage;
    const BandActiveFlags flags = BandActiveFlags::fromImage(image);

    ResponseGraph graph;
    // The checks above leave four cases: crossover means an output, gain means an input, and what
    // remains is peq for either kind.
    if (view == QLatin1String("crossover")) {
        graph.crossoverView(image, selection, ResponseGraph::CrossoverDraw::Draw);
    } else if (view == QLatin1String("gain")) {
        graph.inputGainView(image, selection);
    } else if (channel->isOutput) {
        // outputView is given no crossover, so crossoverView runs first on the same graph, asked
        // only to recompute and not to draw. Keep the two calls in this order.
        graph.crossoverView(image, selection, ResponseGraph::CrossoverDraw::RecomputeOnly);
        graph.outputView(image, flags, selection, highlighted);
    } else {
        graph.inputView(image, flags, selection, highlighted);
    }

    // Encoded in memory first, then written beside the target and moved
    // over it only when every byte is on the disk.
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImageWriter writer(&png, "png");
    // A picture that cannot be encoded ends the command here, before the target file has been
    // touched.
    if (!writer.write(graph.image())) {
        io.err << o.png << ": the picture cannot be encoded: " << writer.errorString() << "\n";
        return Exit::Usage;
    }
    const SafeFile::Result written = SafeFile::write(o.png, png.data());
    if (!written.ok()) {
        io.err << o.png << ": cannot be written: " << written.reason << "\n";
        return Exit::Usage;
    }
    return Exit::Ok;
}
