#include "cli/options.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace tersanova::cli {
namespace {

enum class Key { Stdout, DryRun, Format, Recursive, KeepGoing, Quiet, Safe, Help, Version };

struct LongOption {
    std::string_view name;
    Key key;
    bool takes_value;
};

constexpr LongOption kLongOptions[] = {
    {"stdout", Key::Stdout, false},
    {"dry-run", Key::DryRun, false},
    {"format", Key::Format, true},
    {"recursive", Key::Recursive, false},
    {"keep-going", Key::KeepGoing, false},
    {"quiet", Key::Quiet, false},
    {"safe", Key::Safe, false},
    {"help", Key::Help, false},
    {"version", Key::Version, false},
};

std::optional<Key> ShortKey(char letter) {
    switch (letter) {
        case 'c':
            return Key::Stdout;
        case 'n':
            return Key::DryRun;
        case 'r':
            return Key::Recursive;
        case 'k':
            return Key::KeepGoing;
        case 'q':
            return Key::Quiet;
        case 's':
            return Key::Safe;
        default:
            return std::nullopt;
    }
}

const LongOption& FindLong(std::string_view name) {
    const LongOption* found = nullptr;
    int prefix_matches = 0;
    for (const LongOption& option : kLongOptions) {
        if (option.name == name) {
            return option;
        }
        if (option.name.starts_with(name)) {
            found = &option;
            ++prefix_matches;
        }
    }
    if (prefix_matches == 1) {
        return *found;
    }
    const std::string shown = "'--" + std::string(name) + "'";
    if (prefix_matches > 1) {
        throw UsageError("option " + shown + " is ambiguous");
    }
    throw UsageError("unrecognized option " + shown);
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
    throw UsageError("invalid argument '" + value +
                     "' for '--format'; valid arguments are 'table', 'tsv' and 'json'");
}

// Applies a switch; returns true when parsing stops here (--help, --version).
bool Apply(Options& options, Key key) {
    switch (key) {
        case Key::Stdout:
            options.to_stdout = true;
            break;
        case Key::DryRun:
            options.dry_run = true;
            break;
        case Key::Recursive:
            options.recursive = true;
            break;
        case Key::KeepGoing:
            options.keep_going = true;
            break;
        case Key::Quiet:
            options.quiet = true;
            break;
        case Key::Safe:
            options.profile = Profile::Safe;
            break;
        case Key::Help:
            options.action = Action::Help;
            return true;
        case Key::Version:
            options.action = Action::Version;
            return true;
        case Key::Format:
            break;  // takes a value; handled by the caller
    }
    return false;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options_ended || arg == "-" || !arg.starts_with("-")) {
            options.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        if (arg.starts_with("--")) {
            const std::string_view body = std::string_view(arg).substr(2);
            const std::size_t equals = body.find('=');
            const LongOption& option = FindLong(body.substr(0, equals));
            if (!option.takes_value) {
                if (equals != std::string_view::npos) {
                    throw UsageError("option '--" + std::string(option.name) +
                                     "' doesn't allow an argument");
                }
                if (Apply(options, option.key)) {
                    return options;
                }
                continue;
            }
            std::string value;
            if (equals != std::string_view::npos) {
                value = std::string(body.substr(equals + 1));
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                throw UsageError("option '--" + std::string(option.name) +
                                 "' requires an argument");
            }
            options.format = ParseFormat(value);
            continue;
        }
        // A cluster of short switches, such as -cq.
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const std::optional<Key> key = ShortKey(arg[j]);
            if (!key) {
                throw UsageError(std::string("invalid option -- '") + arg[j] + "'");
            }
            Apply(options, *key);
        }
    }
    return options;
}

void CheckOperands(const Options& options) {
    const bool reads_stdin =
        options.operands.empty() ||
        std::find(options.operands.begin(), options.operands.end(), "-") != options.operands.end();
    if (reads_stdin && !options.to_stdout && !options.dry_run) {
        throw UsageError(options.operands.empty()
                             ? "missing file operand"
                             : "standard input ('-') is read only with --stdout or --dry-run");
    }
}

}  // namespace tersanova::cli
