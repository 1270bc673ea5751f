/*
 * Exchanges the equaliser bands of one input or output of a configuration file with filter text.
 * cmdEq picks the direction from the first word and hands the remaining arguments on. Both
 * directions go through parseEqArguments and channelOf before they load anything, so a wrong
 * argument is reported without a file being read. Export prints the text to the output stream;
 * import works on an image in memory and saves it when -o was given. Complaints go to the error
 * stream and the outcome is returned as an Exit code.
 */
#include "ExchangeCommands.h"

#include "files/BoundedFile.h"
#include "files/ConfigFile.h"
#include "files/EqBandSnap.h"
#include "files/EqChannel.h"
#include "files/EqExport.h"
#include "files/EqFilterText.h"
#include "files/EqImport.h"
#include "model/ProgramImage.h"
#include "model/ValueTables.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <optional>

namespace {

// Option values stay as typed text here; the commands turn them into a channel, a format or a
// number later. outGiven is separate from outFile so that an empty name after -o still meets the
// extension check instead of counting as no -o at all.
struct EqArguments {
    QString input;
    QString output;
    QString format;
    QString outFile;
    bool outGiven = false;
    QString bands;
    bool peqOn = false;
    QStringList files;
};

// Fills `a` from the command line for both commands. takesFormat and takesOut decide which options
// exist, so --format given to an import is an unknown option to the parser.
int parseEqArguments(const char *command, const QStringList &args, bool takesFormat, bool takesOut, EqArguments &a,
                     ToolIo io)
{
    QCommandLineParser parser;
    const QCommandLineOption input(QStringLiteral("input"), QString(), QStringLiteral("1|2"));
    const QCommandLineOption output(QStringLiteral("output"), QString(), QStringLiteral("A..F"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("rew|apo"));
    const QCommandLineOption out(QStringLiteral("o"), QString(), QStringLiteral("OUT.kvr"));
    const QCommandLineOption bands(QStringLiteral("bands"), QString(), QStringLiteral("K"));
    const QCommandLineOption peqOn(QStringLiteral("peq-on"));
    parser.addOptions({input, output});
    if (takesFormat)
        parser.addOption(format);
    if (takesOut)
        parser.addOptions({out, bands, peqOn});
    if (const int rc = readArguments(QLatin1String(command), parser, args, io); rc != Exit::Ok)
        return rc;
    a.input = parser.value(input);
    a.output = parser.value(output);
    // Values are read under the same flag that added the option, because QCommandLineParser warns
    // when asked for an option it does not know.
    if (takesFormat)
        a.format = parser.value(format);
    if (takesOut) {
        a.outGiven = parser.isSet(out);
        a.outFile = parser.value(out);
        a.bands = parser.value(bands);
        a.peqOn = parser.isSet(peqOn);
    }
    a.files = parser.positionalArguments();
    // The two tests are equal when both options are missing (true, true) and when both are given
    // (false, false). Past this point exactly one of the texts is filled, and channelOf relies on
    // that.
    if (a.input.isEmpty() == a.output.isEmpty()) {
        io.err << command << ": give either --input 1|2 or --output A..F\n";
        return Exit::BadArguments;
    }
    return Exit::Ok;
}

// Expects arguments that passed parseEqArguments. A filled output text decides for the output
// side, otherwise the input text is used. The error is already printed when nullopt comes back, so
// callers just return BadArguments.
std::optional<EqChannel> channelOf(const char *command, const EqArguments &a, ToolIo io)
{
    if (!a.output.isEmpty()) {
        if (const auto c = EqChannel::fromOutputText(a.output))
            return c;
        io.err << command << ": --output takes a letter A .. F, not \"" << a.output << "\"\n";
        return std::nullopt;
    }
    if (const auto c = EqChannel::fromInputText(a.input))
        return c;
    io.err << command << ": --input takes 1 or 2, not \"" << a.input << "\"\n";
    return std::nullopt;
}

int eqExport(const QStringList &args, ToolIo io)
{
    EqArguments a;
    if (const int rc = parseEqArguments("eq export", args, true, false, a, io); rc != Exit::Ok)
        return rc;
    if (a.files.size() != 1) {
        io.err << "eq export: give one configuration file (FILE.kvr)\n";
        return Exit::BadArguments;
    }
    const std::optional<EqChannel> channel = channelOf("eq export", a, io);
    if (!channel)
        return Exit::BadArguments;
    // An empty text, which is also what a missing --format gives, means Rew. Any other text must
    // be known to formatFromText.
    const std::optional<EqFormat> format
        = a.format.isEmpty() ? std::optional<EqFormat>(EqFormat::Rew) : EqExport::formatFromText(a.format);
    if (!format) {
        io.err << "eq export: --format takes rew or apo, not \"" << a.format << "\"\n";
        return Exit::BadArguments;
    }

    // The checked load replaces out-of-range fields before the export. That does not fail the
    // command: the note goes to the error stream, so the output stream holds nothing but the
    // filter text, and the exit code stays Ok.
    ProgramImage image;
    ConfigFile::LoadResult loaded;
    if (!loadForTool(a.files[0], image, Loading::Checked, io, &loaded))
        return Exit::Usage;
    if (loaded.dataError)
        io.err << a.files[0]
               << ": fields out of range were reset before the export (\"corvane-tool check\" lists "
                  "them)\n";
    io.out << EqExport::text(image, *channel, *format, QFileInfo(a.files[0]).fileName());
    return Exit::Ok;
}

int eqImport(const QStringList &args, ToolIo io)
{
    EqArguments a;
    if (const int rc = parseEqArguments("eq import", args, false, true, a, io); rc != Exit::Ok)
        return rc;
    if (a.files.size() != 2) {
        io.err << "eq import: give the configuration file (FILE.kvr) and the filter text\n";
        return Exit::BadArguments;
    }
    const std::optional<EqChannel> channel = channelOf("eq import", a, io);
    if (!channel)
        return Exit::BadArguments;
    // Tested before anything is loaded, so a mistyped target costs no work and prints no half
    // result.
    if (a.outGiven && !ConfigFile::hasConfigExtension(a.outFile)) {
        io.err << "eq import: -o names a configuration file ending in .kvr, not \"" << a.outFile << "\"\n";
        return Exit::BadArguments;
    }
    EqImportOptions options;
    options.peqOn = a.peqOn;
    // Without --bands the default of EqImportOptions stays. The upper limit comes from the chosen
    // channel, so the same number can be accepted for one channel and refused for another.
    if (!a.bands.isEmpty()) {
        bool ok = false;
        options.bands = a.bands.toInt(&ok);
        if (!ok || options.bands < 1 || options.bands > channel->bandCount()) {
            io.err << "eq import: --bands takes 1 .. " << channel->bandCount() << " for " << channel->name()
                   << ", not \"" << a.bands << "\"\n";
            return Exit::BadArguments;
        }
    }
    const QString &kvr = a.files[0];
    const QString &filterPath = a.files[1];

    // Everything but the channel's bands goes out as it came in.
    ProgramImage image;
    // Loading::AsStored is what keeps odd values in other fields; a checked load would write the
    // corrected ones to the new file.
    if (!loadForTool(kvr, image, Loading::AsStored, io))
        return Exit::Usage;
    // The range check runs on a copy so that nothing it resets can reach the image that is
    // imported into and saved.
    ProgramImage checked = image;
    if (checked.checkRanges())
        io.err << kvr << ": fields out of range are kept as they are (\"corvane-tool check\" lists them)\n";

    const BoundedFile::Result read
        = BoundedFile::read(filterPath, EqFilterText::MaxBytes, QStringLiteral("a filter text"));
    if (!read.ok()) {
        io.err << filterPath << ": " << read.reason << "\n";
        return Exit::Usage;
    }

    // The new program is in r.image. `image` keeps the state before the import, which the PEQ
    // message below still needs.
    const EqImportResult r = EqImport::apply(image, *channel, EqFilterText::read(read.bytes), options);
    for (const EqMessage &m : r.messages) {
        if (m.kind == EqMessage::Kind::Refused)
            io.err << filterPath << ": " << m.lineText() << "\n";
        else
            io.out << m.lineText() << "\n";
    }
    if (r.outcome == EqImportResult::Outcome::Refused) {
        io.err << "eq import: nothing imported\n";
        return Exit::Usage;
    }

    // Printed before the save and also without -o, so a run without -o serves as a preview. Bands
    // count from 0 in the code and from 1 in the text.
    for (int b = 0; b < channel->bandCount(); ++b)
        io.out << channel->name() << " band " << (b + 1) << ": " << EqBandSnap::bandText(channel->band(r.image, b)) << "\n";

    // Looks at the program as loaded: the hint appears when the equaliser was off before the
    // import and the import did not switch it on.
    if (channel->equaliserOff(image) && !r.peqSwitchedOn)
        io.out << "PEQ of " << channel->name() << " left off: give --peq-on to switch it on\n";

    if (!a.outGiven) {
        io.out << "not written: give -o OUT.kvr to write the result\n";
    } else {
        const ConfigFile::SaveResult saved = ConfigFile::save(a.outFile, r.image);
        if (!saved.ok()) {
            io.err << a.outFile << ": " << saved.reason << "\n";
            return Exit::Usage;
        }
        io.out << "written to " << a.outFile << "\n";
    }
    io.out << r.qualityLine() << "\n";
    // An import that is not exact returns DataError even though the file has been written by now,
    // so a script must not take that code to mean that there is no output file.
    return r.outcome == EqImportResult::Outcome::Exact ? Exit::Ok : Exit::DataError;
}

} // namespace

int cmdEq(const QStringList &args, ToolIo io)
{
    // value(0) gives an empty string for an empty list, where args[0] would be out of bounds; a
    // bare "eq" therefore ends at the message below.
    const QString what = args.value(0);
    if (what == QLatin1String("export"))
        return eqExport(args.mid(1), io);
    if (what == QLatin1String("import"))
        return eqImport(args.mid(1), io);
    if (what == QLatin1String("--help") || what == QLatin1String("-h"))
        return Exit::HelpAsked;
    io.err << "eq: say export or import\n";
    return Exit::BadArguments;
}
