/*
 * Sorts the kinds of diagnostics into groups and turns a diagnostic into text. diagnosticOf() and
 * findingOf() fill a Diagnostic, and its wording is put together from its fields only when a
 * caller asks for it. classicText() puts a frame around what problemText() says, and for a failed
 * lookup it sets the message of lookupText() in front. The frame is picked by the kind; the
 * severity is set here but not consulted for any text. The only shared data is a constant table,
 * so the functions may be called in any order.
 */
#include "base/diagnostic.h"

#include <utility>

#include "base/text.h"

namespace telmony {

namespace {

// The line kind that a warning of a rejected line names.
const char* rejectedLineKind(DiagnosticKind kind) {
  // A kind listed here is treated as a rejected line in three places: diagnosticOf() makes it a
  // warning, problemText() words it as "invalid ..." and classicText() prints the line itself
  // below the message. Adding or removing a case changes all three together.
  switch (kind) {
    case DiagnosticKind::unitLine: return "tariff unit line";
    case DiagnosticKind::levelLine: return "tariff level line";
    case DiagnosticKind::hoursLine: return "tariff hours line";
    case DiagnosticKind::holidayLine: return "holiday line";
    case DiagnosticKind::specialDateLine: return "special date line";
    case DiagnosticKind::moneyTermLine: return "money term line";
    // nullptr is the answer "not a rejected line", which the callers test for, so it must not
    // become an empty string.
    default: return nullptr;
  }
}

// One row of the table that kindName() searches.
struct KindName {
  DiagnosticKind kind;
  // Points to a string literal, so it stays valid for the whole run and nobody has to free it.
  const char* name;
};

// The rows do not follow the order of the enum: moneyTermLine stands sixth here but further down
// there. A row is therefore found by comparing kinds, never by using the kind as an index. A new
// kind needs a row of its own, or it is named "unknown".
constexpr KindName kKindNames[] = {
    {DiagnosticKind::unitLine, "unit_line"},
    {DiagnosticKind::levelLine, "level_line"},
    {DiagnosticKind::hoursLine, "hours_line"},
    {DiagnosticKind::holidayLine, "holiday_line"},
    {DiagnosticKind::specialDateLine, "special_date_line"},
    {DiagnosticKind::moneyTermLine, "money_term_line"},
    {DiagnosticKind::missingUnit, "missing_unit"},
    {DiagnosticKind::incompletePlan, "incomplete_plan"},
    {DiagnosticKind::logNotFound, "log_not_found"},
    {DiagnosticKind::logNotReadable, "log_not_readable"},
    {DiagnosticKind::hostNotDefined, "host_not_defined"},
    {DiagnosticKind::sectionNotFound, "section_not_found"},
    {DiagnosticKind::tariffsSectionNotFound, "tariffs_section_not_found"},
    {DiagnosticKind::logReadFailed, "log_read_failed"},
    {DiagnosticKind::configReadFailed, "config_read_failed"},
    {DiagnosticKind::configNotFound, "config_not_found"},
    {DiagnosticKind::configNotReadable, "config_not_readable"},
    {DiagnosticKind::logDirectoryNotReadable, "log_directory_not_readable"},
    {DiagnosticKind::tariffsNotReadable, "tariffs_not_readable"},
    {DiagnosticKind::tariffsReadFailed, "tariffs_read_failed"},
    {DiagnosticKind::billNotReadable, "bill_not_readable"},
    {DiagnosticKind::noMatchingHost, "no_matching_host"},
    {DiagnosticKind::invalidMonthArgument, "invalid_month_argument"},
    {DiagnosticKind::invalidMonthInput, "invalid_month_input"},
    {DiagnosticKind::invalidOption, "invalid_option"},
    {DiagnosticKind::outputNotWritable, "output_not_writable"},
    {DiagnosticKind::outputIsInput, "output_is_input"},
    {DiagnosticKind::writeFailed, "write_failed"},
    {DiagnosticKind::readOtherwise, "read_otherwise"},
    {DiagnosticKind::logNotWritable, "log_not_writable"},
    {DiagnosticKind::versionCurrencies, "version_currencies"},
    {DiagnosticKind::amountsNotMoney, "amounts_not_money"},
    {DiagnosticKind::sectionLineLeftOut, "section_line_left_out"},
    {DiagnosticKind::versionLineLeftOut, "version_line_left_out"},
    {DiagnosticKind::unitDecimalComma, "unit_decimal_comma"},
    {DiagnosticKind::unitDecimalsNotPrinted, "unit_decimals_not_printed"},
    {DiagnosticKind::currencyCase, "currency_case"},
    {DiagnosticKind::unitDecimalsMiscounted, "unit_decimals_miscounted"},
    {DiagnosticKind::holidayYearNotRead, "holiday_year_not_read"},
    {DiagnosticKind::sectionDateCarried, "section_date_carried"},
    {DiagnosticKind::levelNotChargeable, "level_not_chargeable"},
    {DiagnosticKind::moneyUnitsWords, "money_units_words"},
    {DiagnosticKind::moneyFeeWords, "money_fee_words"},
    {DiagnosticKind::indentedLine, "indented_line"},
    {DiagnosticKind::indentedRemark, "indented_remark"},
    {DiagnosticKind::mistypedLineKind, "mistyped_line_kind"},
    {DiagnosticKind::noLineKind, "no_line_kind"},
    {DiagnosticKind::levelDecimalComma, "level_decimal_comma"},
    {DiagnosticKind::oneDigitMinutes, "one_digit_minutes"},
    {DiagnosticKind::wordAsLineKind, "word_as_line_kind"},
    {DiagnosticKind::unitLineReplaced, "unit_line_replaced"},
    {DiagnosticKind::levelLineReplaced, "level_line_replaced"},
    {DiagnosticKind::specialTypeWithoutHours, "special_type_without_hours"},
    {DiagnosticKind::sectionWithoutUnit, "section_without_unit"},
    {DiagnosticKind::planNotChargeable, "plan_not_chargeable"},
    {DiagnosticKind::versionNotChargeable, "version_not_chargeable"},
    {DiagnosticKind::repeatedHeader, "repeated_header"},
    {DiagnosticKind::textBehindHeader, "text_behind_header"},
    {DiagnosticKind::utf16Log, "utf16_log"},
    {DiagnosticKind::binaryLog, "binary_log"},
    {DiagnosticKind::textBehindNul, "text_behind_nul"},
    {DiagnosticKind::lowerCaseKeywords, "lower_case_keywords"},
    {DiagnosticKind::fieldsNotRead, "fields_not_read"},
    {DiagnosticKind::otherProgramLog, "other_program_log"},
    {DiagnosticKind::clockCarried, "clock_carried"},
    {DiagnosticKind::endNextDay, "end_next_day"},
    {DiagnosticKind::endOffDuration, "end_off_duration"},
    {DiagnosticKind::lengthOverClockChange, "length_over_clock_change"},
    {DiagnosticKind::logDateCarried, "log_date_carried"},
    {DiagnosticKind::twoDigitYear, "two_digit_year"},
    {DiagnosticKind::endBeforeStart, "end_before_start"},
    {DiagnosticKind::readOverClockChange, "read_over_clock_change"},
    {DiagnosticKind::overlappingConnection, "overlapping_connection"},
    {DiagnosticKind::repeatedConnection, "repeated_connection"},
    {DiagnosticKind::nonexistentDate, "nonexistent_date"},
    {DiagnosticKind::dateOutOfOrder, "date_out_of_order"},
    {DiagnosticKind::noConnectionLine, "no_connection_line"},
    {DiagnosticKind::unterminatedConnection, "unterminated_connection"},
    {DiagnosticKind::implausibleLength, "implausible_length"},
    {DiagnosticKind::connectTimeDisagrees, "connect_time_disagrees"},
    {DiagnosticKind::hidesFile, "hides_file"},
    {DiagnosticKind::filePassedOver, "file_passed_over"},
    {DiagnosticKind::otherCaseFile, "other_case_file"},
    {DiagnosticKind::monthTextPartlyRead, "month_text_partly_read"},
    {DiagnosticKind::logRefused, "log_refused"},
    {DiagnosticKind::billLinePassedOver, "bill_line_passed_over"},
    {DiagnosticKind::billColumnPassedOver, "bill_column_passed_over"},
    {DiagnosticKind::rotationNotRead, "rotation_not_read"},
    {DiagnosticKind::noMonthEntered, "no_month_entered"},
};

// ": reason" where the diagnostic has a reason, otherwise `otherwise`.
std::string reasonText(const Diagnostic& diagnostic, std::string_view otherwise = {}) {
  // The colon and blank belong to the reason, so a caller can append the result directly to its
  // sentence. With the reason "Permission denied" and "." as `otherwise`, the text ends in ":
  // Permission denied" without a full stop; with no reason it ends in ".".
  return diagnostic.reason.empty() ? std::string(otherwise) : concat({": ", diagnostic.reason});
}

// The message a lookup that found nothing prints before the one that skips the host. A log that
// was not looked for at all has its reason in the second message alone.
std::string lookupText(const Diagnostic& diagnostic) {
  // Only these three kinds print two messages. Each text here begins with its own empty line and
  // ends with a line end, because classicText() puts the second message directly behind it.
  switch (diagnostic.kind) {
    case DiagnosticKind::logNotFound:
      // With a reason, problemText() already appends it to "log file ... not found", so a first
      // message would say the same thing twice.
      if (!diagnostic.reason.empty()) return {};
      return concat({"\nError: Host logfile ", logLookupText(diagnostic), ".\n"});
    case DiagnosticKind::logNotReadable:
      // The full stop is added only where no reason follows, giving "<logs/home.log> cannot be
      // read." or "<logs/home.log> cannot be read: Permission denied".
      return concat({"\nError: Host logfile ", logLookupText(diagnostic), diagnostic.reason.empty() ? "." : "", "\n"});
    case DiagnosticKind::hostNotDefined:
      return concat({"\nError: No section [", diagnostic.subject, "] found in configuration file (", diagnostic.file,
                     ").\n"});
    default: return {};
  }
}

// The diagnostic with the names and paths it holds as a terminal may show them: a section name, a
// host argument, a file. A month text is shown as it was typed.
Diagnostic withPrintableNames(const Diagnostic& diagnostic) {
  // Works on a copy, so the caller's diagnostic keeps the names as they were read, for comparing
  // or for output in another form.
  Diagnostic shown = diagnostic;
  // What the subject holds depends on the kind, so it is converted only for the kinds listed here.
  // A new kind whose subject is a name to be shown by the last return of classicText() has to be
  // added to the list.
  switch (diagnostic.kind) {
    case DiagnosticKind::logNotFound:
    case DiagnosticKind::logNotReadable:
    case DiagnosticKind::hostNotDefined:
    case DiagnosticKind::sectionNotFound:
    case DiagnosticKind::tariffsSectionNotFound:
    case DiagnosticKind::noMatchingHost: shown.subject = printableText(diagnostic.subject); break;
    default: break;
  }
  // The file field holds a name or path whatever the kind, so it needs no case of its own.
  shown.file = printableText(diagnostic.file);
  return shown;
}

}  // namespace

// Returns a fragment without "Error:" and without a closing full stop, so that it can be set into
// a longer sentence; lookupText() adds both where they belong.
std::string logLookupText(const Diagnostic& diagnostic) {
  // This kind is tested before the reason, because here the reason explains why one known path
  // failed and is appended to it. For other kinds a reason replaces the whole text, as nothing was
  // looked for.
  if (diagnostic.kind == DiagnosticKind::logNotReadable) {
    return concat({"<", diagnostic.file, "> cannot be read", reasonText(diagnostic)});
  }
  if (!diagnostic.reason.empty()) return diagnostic.reason;
  // The file is named twice because the lookup covers the parent directory and the current one.
  // The doubled backslash prints as one: home.log gives "<..\home.log> or <home.log> not found".
  return concat({"<..\\", diagnostic.file, "> or <", diagnostic.file, "> not found"});
}

// Searches the table from the top; with about a hundred short rows this costs little. The pointer
// returned is to a literal and stays valid.
const char* kindName(DiagnosticKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  // Reached only by a kind without a row in the table, so the result is never null.
  return "unknown";
}

bool isFinding(DiagnosticKind kind) {
  // Relies on the order of the enum: a finding must be declared between these two kinds, and any
  // other kind outside them. noMonthEntered stands behind rotationNotRead and so is no finding. A
  // kind put in the wrong place would have problemText() return its bare subject, or lose that
  // treatment.
  return kind >= DiagnosticKind::sectionLineLeftOut && kind <= DiagnosticKind::rotationNotRead;
}

bool readsOtherwise(DiagnosticKind kind) {
  // The kinds are scattered through the range of findings, so they are listed one by one rather
  // than compared by order. The kind readOtherwise is not among them: it is the note, not a
  // finding.
  switch (kind) {
    case DiagnosticKind::unitDecimalComma:
    case DiagnosticKind::unitDecimalsNotPrinted:
    case DiagnosticKind::unitDecimalsMiscounted:
    case DiagnosticKind::currencyCase:
    case DiagnosticKind::holidayYearNotRead:
    case DiagnosticKind::sectionDateCarried:
    case DiagnosticKind::moneyUnitsWords:
    case DiagnosticKind::indentedLine:
    case DiagnosticKind::mistypedLineKind:
    case DiagnosticKind::levelDecimalComma:
    case DiagnosticKind::oneDigitMinutes:
    case DiagnosticKind::wordAsLineKind:
    case DiagnosticKind::unitLineReplaced:
    case DiagnosticKind::levelLineReplaced:
    case DiagnosticKind::specialTypeWithoutHours:
    case DiagnosticKind::repeatedHeader:
    case DiagnosticKind::utf16Log:
    case DiagnosticKind::binaryLog:
    case DiagnosticKind::textBehindNul:
    case DiagnosticKind::lowerCaseKeywords:
    case DiagnosticKind::fieldsNotRead:
    case DiagnosticKind::otherProgramLog:
    case DiagnosticKind::clockCarried:
    case DiagnosticKind::endNextDay:
    case DiagnosticKind::endOffDuration:
    case DiagnosticKind::lengthOverClockChange:
    case DiagnosticKind::logDateCarried:
    case DiagnosticKind::twoDigitYear:
    case DiagnosticKind::endBeforeStart:
    case DiagnosticKind::repeatedConnection:
    case DiagnosticKind::nonexistentDate:
    case DiagnosticKind::dateOutOfOrder:
    case DiagnosticKind::noConnectionLine:
    case DiagnosticKind::unterminatedConnection:
    case DiagnosticKind::implausibleLength:
      return true;
    // A new finding counts as not changing the reading until it is listed above.
    default: return false;
  }
}

bool isReadFailure(DiagnosticKind kind) {
  // These kinds concern a file whose reading broke off, and they carry the cause in the subject.
  // The "NotReadable" kinds, which carry it in the reason, give false.
  return kind == DiagnosticKind::logReadFailed || kind == DiagnosticKind::configReadFailed ||
         kind == DiagnosticKind::tariffsReadFailed;
}

// Leaves line, host, reason and date at their defaults; a caller that knows them sets them
// afterwards.
Diagnostic diagnosticOf(DiagnosticKind kind, std::string subject, std::string file) {
  Diagnostic diagnostic;
  diagnostic.kind = kind;
  // The severity follows from the kind: a rejected line is a warning, readOtherwise a note,
  // everything else an error. A finding's kind passed in here would come out as an error too,
  // which is why findings are made by findingOf().
  diagnostic.severity = rejectedLineKind(kind) != nullptr           ? Severity::warning
                        : kind == DiagnosticKind::readOtherwise ? Severity::note
                                                                : Severity::error;
  diagnostic.subject = std::move(subject);
  diagnostic.file = std::move(file);
  return diagnostic;
}

// File, host and message are all strings, so the compiler does not notice when two of them are
// swapped; the message comes last although it is stored first, as the subject.
Diagnostic findingOf(DiagnosticKind kind, std::string file, std::size_t line, std::string host, std::string message) {
  Diagnostic finding;
  finding.kind = kind;
  // Set without looking at the kind, so the caller must pass one for which isFinding() is true.
  // Otherwise problemText() would not return the message as it stands.
  finding.severity = Severity::finding;
  finding.subject = std::move(message);
  finding.file = std::move(file);
  finding.line = line;
  finding.host = std::move(host);
  return finding;
}

std::string problemText(const Diagnostic& diagnostic) {
  // A finding arrives fully worded, so its subject is the whole text and no case below is needed
  // for it.
  if (isFinding(diagnostic.kind)) return diagnostic.subject;
  // The rejected line itself is left out here; classicText() prints it below. A holidayLine gives
  // "invalid holiday line".
  if (const char* lineKind = rejectedLineKind(diagnostic.kind)) return concat({"invalid ", lineKind});
  switch (diagnostic.kind) {
    case DiagnosticKind::missingUnit: return "Wrong or missing unit in cfgfile.";
    // The subject, the letter of the level, is not part of the wording; a caller that wants to
    // show it reads it from the diagnostic.
    case DiagnosticKind::incompletePlan: return "Wrong or incomplete data in configuration file.";
    case DiagnosticKind::logNotFound:
      return concat({"log file ", diagnostic.subject, ".LOG not found", reasonText(diagnostic)});
    // The reason is not given here, unlike for logNotFound: it stands in the text of
    // logLookupText(), which classicText() prints first. A caller that shows problemText() alone
    // has to add it from there.
    case DiagnosticKind::logNotReadable: return concat({"log file ", diagnostic.subject, ".LOG not found"});
    case DiagnosticKind::hostNotDefined: return concat({"host definition for ", diagnostic.subject, " not found"});
    case DiagnosticKind::sectionNotFound:
      return concat({"No section [", diagnostic.subject, "] found in configuration file (", diagnostic.file, ")."});
    case DiagnosticKind::tariffsSectionNotFound:
      return concat({"No section [", diagnostic.subject, "] found in tariffs file (", diagnostic.file, ")."});
    case DiagnosticKind::logReadFailed:
      return concat({"Host logfile <", diagnostic.file, "> cannot be read: ", diagnostic.subject});
    case DiagnosticKind::configReadFailed:
      return concat({"Configuration file <", diagnostic.file, "> cannot be read: ", diagnostic.subject});
    case DiagnosticKind::configNotFound:
      return concat({"Configuration file <..\\", diagnostic.file, "> or <", diagnostic.file, "> not found."});
    case DiagnosticKind::configNotReadable:
      // The "." is used only when no reason is known, so the sentence ends either in a full stop
      // or in the reason.
      return concat({"Configuration file <", diagnostic.file, "> cannot be read", reasonText(diagnostic, ".")});
    case DiagnosticKind::logDirectoryNotReadable:
      return concat({"Log directory <", diagnostic.file, "> cannot be read", reasonText(diagnostic, ".")});
    case DiagnosticKind::tariffsNotReadable:
      return concat({"Tariffs file <", diagnostic.file, "> cannot be read", reasonText(diagnostic, ".")});
    case DiagnosticKind::tariffsReadFailed:
      return concat({"Tariffs file <", diagnostic.file, "> cannot be read: ", diagnostic.subject});
    case DiagnosticKind::noMatchingHost:
      return concat({"No defined host in ", diagnostic.file, " corresponds to \"", diagnostic.subject, "\""});
    case DiagnosticKind::invalidMonthArgument: return concat({"Invalid parameter: <", diagnostic.subject, ">"});
    case DiagnosticKind::invalidMonthInput: return concat({"Invalid input: <", diagnostic.subject, ">"});
    case DiagnosticKind::noMonthEntered: return "No month entered.";
    case DiagnosticKind::readOtherwise:
    case DiagnosticKind::billNotReadable:
    // For these kinds the subject is already the complete message, so nothing is added.
    case DiagnosticKind::invalidOption: return diagnostic.subject;
    case DiagnosticKind::outputNotWritable: return concat({diagnostic.file, ": ", diagnostic.subject});
    case DiagnosticKind::outputIsInput:
      return concat({diagnostic.file, ": is a file the run reads (", diagnostic.subject, "); it is left as it was"});
    case DiagnosticKind::writeFailed: return concat({"write error: ", diagnostic.subject});
    case DiagnosticKind::logNotWritable:
      return concat({"cannot record the connection in ", diagnostic.file, ": ", diagnostic.subject});
    case DiagnosticKind::amountsNotMoney:
      return concat({"The amounts of [", diagnostic.subject, "] in ", diagnostic.file,
                     " cannot be printed as money (one is ", diagnostic.reason,
                     "): a unit price or fee of its section is too large"});
    case DiagnosticKind::versionCurrencies:
      return concat({"the versions of the tariff of ", diagnostic.subject, " in ", diagnostic.file,
                     " that hold in the month are priced in ", diagnostic.reason,
                     ": no Total adds them; --currency=EUR does where the euro replaced them"});
    // Rejected lines and findings have returned above, and every other kind has a case. Because of
    // this default, a compiler's check for unhandled enum values stays silent, so a new kind
    // without a case yields an empty text and classicText() prints a bare "Error: ".
    default: return {};
  }
}

std::string classicText(const Diagnostic& diagnostic) {
  // Handled first, since only this frame has the rejected line below the message. For a unitLine
  // with the subject "U x" it prints an empty line, "Warning: invalid tariff unit line:" and then
  // "U x".
  if (rejectedLineKind(diagnostic.kind) != nullptr) {
    return concat({"\nWarning: ", problemText(diagnostic), ":\n", diagnostic.subject, "\n"});
  }
  switch (diagnostic.kind) {
    // A note is made of names, paths and commands alone.
    case DiagnosticKind::readOtherwise: return concat({"\nNote: ", printableText(problemText(diagnostic)), "\n"});
    // The messages of the command line and of the output name the program, as a tool's own do.
    case DiagnosticKind::invalidOption:
      // These messages and the ones below start with the program's name and have no empty line
      // before them, unlike the warnings, notes and errors.
      return concat({"telmony: ", problemText(diagnostic), "\nTry 'telmony --help' for more information.\n"});
    case DiagnosticKind::outputNotWritable:
    case DiagnosticKind::outputIsInput:
    case DiagnosticKind::logNotWritable:
    case DiagnosticKind::writeFailed: return concat({"telmony: ", problemText(diagnostic), "\n"});
    default: break;
  }
  // Both texts below are made from this one copy, so a name looks the same in the two messages.
  const Diagnostic shown = withPrintableNames(diagnostic);
  // For most kinds lookupText() is empty and one message remains. A logNotFound of host "home" and
  // file "home.log" without a reason prints "Error: Host logfile <..\home.log> or <home.log> not
  // found." and then "Error: log file home.LOG not found", each after an empty line.
  return concat({lookupText(shown), "\nError: ", problemText(shown), "\n"});
}

}  // namespace telmony
