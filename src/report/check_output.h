// The outputs of the check mode: the findings, the plans as read and the files used, as text or
// as one JSON document.
#pragma once

#include <string>
#include <vector>

#include "io/writer.h"
#include "check/check_report.h"

namespace telmony {

struct UsedFile {
  enum class Role { hostFile, tariffs };  // the configuration or a host's log; the file of --tariffs
  std::string host;  // empty for the configuration file and the file of --tariffs
  std::string path;  // as opened, or as looked for when not read
  bool read = false;
  Role role = Role::hostFile;
};

struct CheckResult {
  CheckFindingList findings;
  std::vector<PlanDescription> plans;
  std::vector<UsedFile> files;
};

// "FILE:LINE: host: message" for each finding, then each plan and the files used.
void printCheckText(Writer& out, const CheckResult& result);

// The findings alone, as the text output prints them, for a check that ends before any host.
void printCheckFindings(Writer& out, const CheckFindingList& findings);

// One JSON document with "findings", "plans" and "files".
void printCheckJson(Writer& out, const CheckResult& result);

}  // namespace telmony
