// The outputs of the check mode: the findings, the plans as read and the files used, as text or
// as one JSON document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check/check_report.h"
#include "io/writer.h"
#include "report/output.h"

namespace telmony {

// An output of the check: told its problems as they come, then the whole result.
class CheckOutput : public Output {
 public:
  // What the check found. A check that ends early (no configuration, no host matching) holds the
  // findings made so far, and no plan and no file.
  virtual void end(const CheckResult& result) = 0;
};

// The findings as "FILE:LINE: host: message", each plan as read and the files used, after the banner.
class TextCheckOutput : public CheckOutput {
 public:
  explicit TextCheckOutput(Writer& out) : out_(out) {}
  void start() override;
  void end(const CheckResult& result) override;

 private:
  Writer& out_;
};

// One JSON document with "findings", "plans", "files" and "problems".
class JsonCheckOutput : public CheckOutput {
 public:
  explicit JsonCheckOutput(Writer& out) : out_(out) {}
  void problem(const Diagnostic& problem) override { problems_.push_back(problem); }
  void end(const CheckResult& result) override;

 private:
  Writer& out_;
  DiagnosticList problems_;
};

}  // namespace telmony
