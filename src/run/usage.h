// The texts that open a run and explain the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "check/log_formats.h"
#include "report/output.h"

namespace telmony {

// The usage text, on the error stream.
void printUsage();

// The complete help, for --help and -h, on standard output.
void printHelp();

// An option of the help and what it does, as lines: the option as it opens the line, the
// description from column 26 on, wrapped at its blanks within 80 columns; an option too wide for
// its column stands on a line of its own.
std::string optionHelp(std::string_view option, std::string_view description);

// The help's lines of --format and of --log-format, made from a table of formats (the first is the
// default): each name with what the help says behind it.
std::string outputFormatsHelp(std::span<const OutputFormatEntry> formats);
std::string logFormatsHelp(std::span<const LogFormatEntry> formats);

}  // namespace telmony
