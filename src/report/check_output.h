// The outputs of the check mode: the findings, the plans as read and the files used, as text or
// as one JSON document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "check/section_check.h"
#include "io/writer.h"
#include "report/output.h"

namespace telmony {

// An output of the check: told its problems and its findings as they come, then the rest of the
// result. Findings are printed as they are told, so that a log of any size takes no memory for them.
class CheckOutput : public Output {
 public:
  // A finding, in the order found.
  virtual void finding(const Diagnostic& finding) = 0;
  // The plans and the files, and the findings of `result` that were not told one by one: those come
  // first. A check that ends early (no configuration, no host matching) holds the findings made so
  // far, and no plan and no file.
  virtual void end(const CheckResult& result) = 0;
};

// The findings as "FILE:LINE: host: message", each plan as read and the files used, after the banner.
class TextCheckOutput : public CheckOutput {
 public:
  explicit TextCheckOutput(Writer& out) : out_(out) {}
  void start() override;
  void finding(const Diagnostic& finding) override;
  void end(const CheckResult& result) override;

 private:
  Writer& out_;
};

// One JSON document with "findings", "plans", "files" and "problems". The document is written from
// its first finding on, each finding into the array as it comes; the problems, few, are held.
class JsonCheckOutput : public CheckOutput {
 public:
  explicit JsonCheckOutput(Writer& out) : out_(out) {}
  void problem(const Diagnostic& problem) override { problems_.push_back(problem); }
  void finding(const Diagnostic& finding) override;
  void end(const CheckResult& result) override;

 private:
  // The document's head and the start of its findings, once.
  void open();

  Writer& out_;
  DiagnosticList problems_;
  bool opened_ = false;
  bool anyFinding_ = false;
};

}  // namespace telmony
