/*
 * Parses the command line through one table, kOptions, which maps each option name to its help
 * text and to a member pointer into Options. parseCommandLine strips the dashes, splits off an
 * "=value", looks the name up in the table and assigns through the member pointer. Help and errors
 * return at once. usageText walks the same table and reads each default from a default-built
 * Options.
 */
#include "main/options.h"

#include <array>

namespace lumakor {

namespace {

constexpr std::string_view kProgramName = "lumakor-demo";

struct OptionDefinition {
  std::string_view name;
  std::string_view help;
  std::string Options::*member;
};

// In alphabetical order, the order of the usage text.
const std::array<OptionDefinition, 3> kOptions = {{
    {"catalog", "Read-only reference device catalog", &Options::catalog},
    {"data", "Local demo repository path", &Options::data},
    {"web-dir", "Built web interface directory; missing directory leaves API available", &Options::webDir},
}};

const OptionDefinition* findOption(std::string_view name) {
  for (const auto& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// quoted writes `text` in double quotes with backslash escapes.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

ParsedCommandLine failure(std::string message) {
  ParsedCommandLine parsed;
  parsed.outcome = ParsedCommandLine::Outcome::error;
  parsed.error = std::move(message);
  return parsed;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  ParsedCommandLine parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view argument = arguments[i];
    // A lone "-" is shorter than two bytes, so it ends the options like any plain argument.
    if (argument.size() < 2 || argument.front() != '-') break;  // the first non-option
    if (argument == "--") break;
    // One or two dashes are stripped: "-data=x" and "--data=x" both give "data=x". A third dash or
    // a leading '=' is rejected below.
    std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
    if (name.empty() || name.front() == '-' || name.front() == '=') {
      return failure("bad option syntax: " + std::string(argument));
    }
    std::size_t equals = name.find('=');
    // "-data=" counts as having a value, the empty string, and does not take the next argument.
    bool hasValue = equals != std::string_view::npos;
    std::string_view value = hasValue ? name.substr(equals + 1) : std::string_view();
    name = name.substr(0, equals);

    const OptionDefinition* option = findOption(name);
    if (option == nullptr) {
      // Help is checked only after the table lookup fails, and the name is already cut at '=', so
      // "-h=x" also asks for help.
      if (name == "h" || name == "help") {
        parsed.outcome = ParsedCommandLine::Outcome::help;
        return parsed;
      }
      return failure("unknown option: -" + std::string(name));
    }
    if (!hasValue) {
      if (i + 1 == arguments.size()) return failure("option needs a value: -" + std::string(name));
      // The next argument is taken as it is, even one starting with a dash: "-data -web-dir" sets
      // data to "-web-dir".
      value = arguments[++i];
    }
    // A repeated option overwrites the earlier value, so the last one wins.
    parsed.options.*(option->member) = std::string(value);
  }
  return parsed;
}

std::string usageText() {
  std::string text = "Usage of " + std::string(kProgramName) + ":\n";
  Options defaults;
  for (const auto& option : kOptions) {
    text += "  -" + std::string(option.name) + " string\n    \t" + std::string(option.help) + " (default " +
            quoted(defaults.*(option.member)) + ")\n";
  }
  return text;
}

}  // namespace lumakor
