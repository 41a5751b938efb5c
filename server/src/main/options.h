#pragma once

// The command line: three options, each with one string value, read by the
// usual single-dash rules (-data x, -data=x, and the same with two dashes).

#include <string>
#include <string_view>
#include <vector>

namespace lumakor {

// Options are the values of the command line.
struct Options {
  std::string data = "data/demo-state.json";
  std::string webDir = "../web/dist";
  std::string catalog = "../data/camera-catalog/catalog.json";
};

// ParsedCommandLine is the outcome of reading the arguments.
struct ParsedCommandLine {
  enum class Outcome {
    run,   // serve with `options`
    help,  // -h or -help: print the usage text, exit 0
    error  // print `error` and the usage text, exit 2
  };
  Outcome outcome = Outcome::run;
  Options options;
  std::string error;
};

// parseCommandLine reads the arguments after the program name. Reading stops
// at the first argument that is not an option, or after "--"; what follows
// is ignored. An unknown option or one without its value is an error.
ParsedCommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

// usageText lists every option, alphabetically, with its help text and default.
std::string usageText();

}  // namespace lumakor
