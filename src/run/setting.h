// What every mode of a run is given: the options, the data files, where messages go, and where a
// prompt for the month goes and reads.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "io/diagnostic_sink.h"
#include "run/files.h"
#include "run/options.h"

namespace telmony {

struct RunSetting {
  const Options& options;
  const DataFiles& files;
  DiagnosticSink& sink;
  std::optional<std::string> monthText;  // the month argument, where one is given
  std::FILE* promptStream;  // standard output, or the error stream where it holds no text report
  std::FILE* input;
};

}  // namespace telmony
