#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <string_view>

#include "cli/known_types.h"

namespace tersanova::cli {
namespace {

// Values of the options that have no short letter; above every character.
enum LongOnly : int {
    kFormat = 256,
    kNoSync,
    kExclude,
    kTypes,
    kMinSaving,
    kType,
    kSiteRoot,
    kIgnoreRemoteSheets,
    kXhtml,
    kPrecompress,
    kPrecompressMinSaving,
    kOverwriteSiblings,
    kWire,
};

constexpr option kLongOptions[] = {
    {"stdout", no_argument, nullptr, 'c'},
    {"dry-run", no_argument, nullptr, 'n'},
    {"format", required_argument, nullptr, kFormat},
    {"recursive", no_argument, nullptr, 'r'},
    {"keep-going", no_argument, nullptr, 'k'},
    {"quiet", no_argument, nullptr, 'q'},
    {"verbose", no_argument, nullptr, 'v'},
    {"safe", no_argument, nullptr, 's'},
    {"classic", no_argument, nullptr, 'w'},
    {"type", required_argument, nullptr, kType},
    {"preserve", no_argument, nullptr, 'p'},
    {"no-sync", no_argument, nullptr, kNoSync},
    {"dereference", no_argument, nullptr, 'L'},
    {"all", no_argument, nullptr, 'a'},
    {"output", required_argument, nullptr, 'o'},
    {"exclude", required_argument, nullptr, kExclude},
    {"types", required_argument, nullptr, kTypes},
    {"min-saving", required_argument, nullptr, kMinSaving},
    {"jobs", required_argument, nullptr, 'j'},
    {"site-root", required_argument, nullptr, kSiteRoot},
    {"ignore-remote-sheets", no_argument, nullptr, kIgnoreRemoteSheets},
    {"xhtml", no_argument, nullptr, kXhtml},
    {"precompress", optional_argument, nullptr, kPrecompress},
    {"precompress-min-saving", required_argument, nullptr, kPrecompressMinSaving},
    {"overwrite-siblings", no_argument, nullptr, kOverwriteSiblings},
    {"wire", no_argument, nullptr, kWire},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// "-": operands come back in their place as option 1; ":": a missing value is told apart.
constexpr const char* kShortOptions = "-:cnrkqvswpLao:j:hV";

constexpr unsigned kMaxJobs = 1024;

const option* LongOptionOf(int value) {
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        if (o->val == value) {
            return o;
        }
    }
    return nullptr;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The message for an option word that getopt_long did not take: unknown, or the prefix of more
// than one name.
UsageError UnknownLongOption(std::string_view word) {
    const std::size_t equals = word.find('=');
    const std::string_view name =
        word.substr(2, equals == std::string_view::npos ? equals : equals - 2);
    std::string possibilities;
    int matches = 0;
    for (const option* o = kLongOptions; o->name != nullptr && !name.empty(); ++o) {
        if (std::string_view(o->name).starts_with(name)) {
            possibilities += " '--" + std::string(o->name) + "'";
            ++matches;
        }
    }
    if (matches > 1) {
        return UsageError("option " + Quoted(std::string(word.substr(0, 2 + name.size()))) +
                          " is ambiguous; possibilities:" + possibilities);
    }
    return UsageError("unrecognized option " + Quoted(word));
}

UsageError InvalidArgument(const std::string& value, const char* option_name,
                           const std::string& valid) {
    return UsageError("invalid argument " + Quoted(value) + " for '--" + option_name + "'; " +
                      valid);
}

ReportFormat ParseFormat(const std::string& value) {
    if (value == "table") {
        return ReportFormat::Table;
    }
    if (value == "tsv") {
        return ReportFormat::Tsv;
    }
    if (value == "json") {
        return ReportFormat::Json;
    }
    throw InvalidArgument(value, "format", "valid arguments are 'table', 'tsv' and 'json'");
}

FileType ParseInputType(const std::string& value) {
    std::string valid = "valid arguments are ";
    for (const InputTypeName& input : kInputTypeNames) {
        if (value == input.name) {
            return input.type;
        }
        valid += &input == std::begin(kInputTypeNames)     ? ""
                 : &input == std::end(kInputTypeNames) - 1 ? " and "
                                                           : ", ";
        valid += '\'';
        valid += input.name;
        valid += '\'';
    }
    throw InvalidArgument(value, "type", valid);
}

// A whole number from 0 to max, in decimal digits only.
unsigned ParseWholeNumber(const std::string& value, const char* option_name, unsigned max) {
    unsigned number = 0;
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end || number > max) {
        throw InvalidArgument(value, option_name,
                              "valid arguments are whole numbers from 0 to " + std::to_string(max));
    }
    return number;
}

// The items of a comma-separated list, empty ones included.
std::vector<std::string_view> CommaSeparated(std::string_view list) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        items.push_back(list.substr(start, comma - start));
        if (comma == list.size()) {
            return items;
        }
        start = comma + 1;
    }
}

// Adds the extensions of a comma-separated list; each may be written "html", ".html" or "*.html".
void AddTypes(const std::string& list, std::vector<std::string>& types) {
    for (std::string_view type : CommaSeparated(list)) {
        if (type.starts_with("*")) {
            type.remove_prefix(1);
        }
        if (type.starts_with(".")) {
            type.remove_prefix(1);
        }
        if (type.empty() || type.find('/') != std::string_view::npos) {
            throw InvalidArgument(list, "types",
                                  "give file name extensions separated by commas, such as "
                                  "'html,css'");
        }
        types.emplace_back(type);
    }
}

// The encodings of a --precompress list: names ("br", "gz", "zst", or "brotli", "gzip", "zstd"),
// each with ":LEVEL" where not the default, separated by commas; each encoding once.
std::vector<wire::Encoding> ParsePrecompress(const std::string& list) {
    const auto invalid = [&] {
        return InvalidArgument(list, "precompress",
                               "give encodings 'br', 'gz' or 'zst' separated by commas, each with "
                               "an optional level, such as 'br:11,gz:9'");
    };
    std::vector<wire::Encoding> encodings;
    for (const std::string_view item : CommaSeparated(list)) {
        const std::size_t colon = item.find(':');
        const std::optional<wire::Codec> codec = wire::CodecNamed(item.substr(0, colon));
        if (!codec || std::any_of(encodings.begin(), encodings.end(),
                                  [&](const wire::Encoding& e) { return e.codec == *codec; })) {
            throw invalid();
        }
        int level = wire::DefaultLevel(*codec);
        if (colon != std::string_view::npos) {
            const std::string_view digits = item.substr(colon + 1);
            const char* const end = digits.data() + digits.size();
            const auto [stop, error] = std::from_chars(digits.data(), end, level);
            if (digits.empty() || error != std::errc() || stop != end ||
                level < wire::LowestLevel(*codec) || level > wire::HighestLevel(*codec)) {
                throw InvalidArgument(list, "precompress",
                                      std::string(wire::NameOf(*codec)) + " levels are " +
                                          std::to_string(wire::LowestLevel(*codec)) + " to " +
                                          std::to_string(wire::HighestLevel(*codec)));
            }
        }
        encodings.push_back({*codec, level});
    }
    return encodings;
}

// Applies one option and its value; returns true when the parsing stops here.
bool Apply(Options& options, int value, const char* argument) {
    const std::string text = argument != nullptr ? argument : "";
    switch (value) {
        case 'c':
            options.to_stdout = true;
            break;
        case 'n':
            options.dry_run = true;
            break;
        case 'r':
            options.recursive = true;
            break;
        case 'k':
            options.keep_going = true;
            break;
        case 'q':
            options.quiet = true;
            options.verbose = false;
            break;
        case 'v':
            options.verbose = true;
            options.quiet = false;
            break;
        case 's':
            options.profile = Profile::Safe;
            break;
        case 'w':
            options.profile = Profile::Default;
            break;
        case 'p':
            options.preserve = true;
            break;
        case kType:
            options.input_type = ParseInputType(text);
            break;
        case 'L':
            options.dereference = true;
            break;
        case 'a':
            options.all = true;
            break;
        case kNoSync:
            options.no_sync = true;
            break;
        case kFormat:
            options.format = ParseFormat(text);
            options.format_given = true;
            break;
        case 'o':
            if (text.empty()) {
                throw InvalidArgument(text, "output", "give the folder to write to");
            }
            options.output_dir = text;
            break;
        case kExclude:
            if (text.empty()) {
                throw InvalidArgument(text, "exclude", "give a pattern of names or paths");
            }
            options.excludes.push_back(text);
            break;
        case kTypes:
            AddTypes(text, options.types);
            break;
        case kMinSaving:
            options.min_saving = static_cast<int>(ParseWholeNumber(text, "min-saving", 100));
            break;
        case 'j':
            options.jobs = ParseWholeNumber(text, "jobs", kMaxJobs);
            break;
        case kSiteRoot:
            if (text.empty()) {
                throw InvalidArgument(text, "site-root", "give the folder the site's / stands for");
            }
            options.site_root = text;
            break;
        case kIgnoreRemoteSheets:
            options.ignore_remote_sheets = true;
            break;
        case kXhtml:
            options.xhtml = true;
            break;
        case kPrecompress:
            options.precompress = ParsePrecompress(argument != nullptr ? text : "br,gz");
            break;
        case kPrecompressMinSaving:
            options.precompress_min_saving =
                static_cast<int>(ParseWholeNumber(text, "precompress-min-saving", 100));
            break;
        case kOverwriteSiblings:
            options.overwrite_siblings = true;
            break;
        case kWire:
            options.wire = true;
            break;
        case 'h':
            options.action = Action::Help;
            return true;
        case 'V':
            options.action = Action::Version;
            return true;
        default:
            break;
    }
    return false;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    // getopt_long wants the C form of the arguments, with a program name in front; it may only
    // reorder the pointers, never the texts.
    std::vector<std::string> words{"tersanova-cli"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    Options options;
    opterr = 0;  // the messages are ours, on the command's own error stream
    optind = 0;  // start afresh: this may run more than once in a process
    for (;;) {
        const int value = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
        if (value == -1) {
            break;
        }
        if (value == 1) {
            options.operands.emplace_back(optarg);
            continue;
        }
        if (value == '?' || value == ':') {
            const std::string_view word = argv[static_cast<std::size_t>(optind) - 1];
            const option* known = optopt == 0 ? nullptr : LongOptionOf(optopt);
            if (value == ':' && known != nullptr) {
                if (word.starts_with("--") || known->val >= kFormat) {
                    throw UsageError("option '--" + std::string(known->name) +
                                     "' requires an argument");
                }
                throw UsageError(std::string("option requires an argument -- '") +
                                 static_cast<char>(optopt) + "'");
            }
            if (optopt == 0) {
                throw UnknownLongOption(word);
            }
            if (known != nullptr) {
                throw UsageError("option '--" + std::string(known->name) +
                                 "' doesn't allow an argument");
            }
            throw UsageError(std::string("invalid option -- '") + static_cast<char>(optopt) + "'");
        }
        if (Apply(options, value, optarg)) {
            return options;
        }
    }
    // What follows "--" is all operands.
    for (int i = optind; i < argc; ++i) {
        options.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    return options;
}

namespace {

bool ReadsStandardInput(const Options& options) {
    return options.operands.empty() || std::find(options.operands.begin(), options.operands.end(),
                                                 "-") != options.operands.end();
}

}  // namespace

std::vector<wire::Encoding> ReportedEncodings(const Options& options) {
    if (!options.precompress.empty() || !options.wire) {
        return options.precompress;
    }
    return {{wire::Codec::Brotli, wire::DefaultLevel(wire::Codec::Brotli)},
            {wire::Codec::Gzip, wire::DefaultLevel(wire::Codec::Gzip)}};
}

bool ReportWanted(const Options& options) {
    if (options.quiet) {
        return false;
    }
    if (options.verbose || options.format_given) {
        return true;
    }
    return !options.to_stdout && !ReadsStandardInput(options);
}

void CheckOperands(const Options& options) {
    const bool reads_stdin = ReadsStandardInput(options);
    if (reads_stdin && !options.to_stdout && !options.dry_run) {
        throw UsageError(options.operands.empty()
                             ? "missing file operand"
                             : "standard input ('-') is read only with --stdout or --dry-run");
    }
    if (options.to_stdout && !options.output_dir.empty()) {
        throw UsageError("--output cannot be used with --stdout");
    }
    if (options.to_stdout && options.min_saving) {
        throw UsageError("--min-saving cannot be used with --stdout");
    }
    if (options.to_stdout && (!options.precompress.empty() || options.wire)) {
        throw UsageError(std::string(options.wire ? "--wire" : "--precompress") +
                         " cannot be used with --stdout");
    }
}

}  // namespace tersanova::cli
