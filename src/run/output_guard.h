// The file of --output is never one the run reads: replacing the configuration or a log with a
// report would lose it. Files are told apart by device and inode, so that another name of an input
// (a hard link, a symbolic link, "x/../telmony.cfg") is one too.
#pragma once

#include <optional>
#include <string>

#include "base/diagnostic.h"
#include "io/output_file.h"
#include "run/files.h"

namespace telmony {

// Before the run, before the output is made: the refusal of an output at `path` that would replace
// the configuration the run reads (the file of --config, or the one the lookup finds) or the file of
// --tariffs; nothing otherwise.
std::optional<Diagnostic> outputReplacesKnownInput(const std::string& path, const DataFiles& files);

// After the run, before the output is put in place: the refusal of an output that would replace any
// file the run read, the logs and their rotations included, which are found host by host.
std::optional<Diagnostic> outputReplacesFileRead(const OutputFile& output, const std::string& path);

}  // namespace telmony
