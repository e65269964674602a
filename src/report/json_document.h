// What the JSON documents of the report and of the check share: their head (the program, its
// version and the version of the document's format), their problems and their naming (snake_case).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "base/diagnostic.h"
#include "base/month.h"
#include "io/data_file.h"

namespace telmony {

using json = nlohmann::ordered_json;

// The version of the documents' format: raised when a field changes its meaning or goes away, not
// when a field is added.
inline constexpr int kDocumentFormatVersion = 1;

// {"program":"telmony","version":"0.14","format_version":1,"document":<kind>}: "report" or "check".
json documentHead(const char* kind);

// A file of a document's "files": its role (configuration, log, tariffs), path, whether it was read,
// and the host of a log.
json usedFileJson(const UsedFile& file);

// A problem of a document: its kind, host, month (null outside one), file, line (null where no line
// is at fault) and its message.
json problemJson(const Diagnostic& problem, const std::optional<ReportMonth>& month);

}  // namespace telmony
