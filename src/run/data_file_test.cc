/*
 * Checks line reading, file lookup and section search against real files in a temporary tree. The
 * fixture's helpers write exact bytes, open them through openDataFile and collect what is
 * delivered, so a test mostly compares bytes with lines. Two slow models, referenceLines and
 * scanForSection, restate the rules without a read buffer or an index, and generated or
 * bracket-filled input must give the same result both ways. The working directory and the capture
 * of standard error belong to the whole process, so these tests cannot run in parallel threads.
 */
#include "run/data_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "run/text.h"

namespace telmony {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A fresh tree root/parent/cwd with cwd as working directory, so that "../" is the parent.
class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
    // pattern holds the real directory name afterwards.
    std::string pattern = (fs::temp_directory_path() / "telmony_data_file_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "parent" / "cwd");
    // Saved before the change of directory, since TearDown has no other way back.
    savedDirectory_ = fs::current_path();
    fs::current_path(root_ / "parent" / "cwd");
  }

  void TearDown() override {
    // The working directory is left before the tree that contains it is removed.
    fs::current_path(savedDirectory_);
    fs::remove_all(root_);
  }

  // Writes the bytes to a path relative to cwd ("../x" lands in the parent).
  static void writeFile(const std::string& path, const std::string& bytes) {
    // Binary mode keeps CR, LF and 0x1A exactly as given on platforms that translate text. An
    // existing file is truncated, so nothing of an earlier case remains.
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT returns from this helper only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(out.good()) << path;
  }

  // Every line that readLine delivers from the host log `name`.log.
  static Lines readAll(const std::string& name) {
    // The parent directory is tried first, so a file of the same name written to "../" would be
    // read instead of the one in cwd.
    std::optional<DataFile> file = openDataFile(name, "Host logfile", ".log");
    EXPECT_TRUE(file.has_value()) << name;
    Lines lines;
    if (!file) return lines;
    std::string line;
    while (readLine(*file, line)) lines.push_back(line);
    return lines;
  }

  // Reuses one file name for every case. This works because the file is closed again when readAll
  // returns, before the next case overwrites it.
  static Lines linesOf(const std::string& bytes) {
    writeFile("case.log", bytes);
    return readAll("case");
  }

  static ConfigFile loadConfig(const std::string& bytes) {
    // Stored in lower case because openDataFile lowers the name it is asked for; on a
    // case-sensitive file system "Telmony.CFG" would not be found.
    writeFile("telmony.cfg", bytes);
    std::optional<DataFile> file = openDataFile("Telmony.CFG", "Configuration file", ".cfg");
    EXPECT_TRUE(file.has_value());
    // The result owns copies of the lines, so it stays valid after the file closes here.
    return file ? loadConfigFile(*file) : ConfigFile{};
  }

 private:
  fs::path root_;
  fs::path savedDirectory_;
};

// Joins parts that may contain NUL. A literal turned into a string_view ends at its first NUL, so
// a NUL has to come in as kNul, whose length is known.
std::string bytes(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (std::string_view part : parts) result += part;
  return result;
}

// Built by count, because a string made from the literal "\0" would be empty.
const std::string kNul(1, '\0');

struct LineCase {
  const char* label;
  std::string fileBytes;
  Lines expected;
};

// The piece limit counts delivered characters. With 1022 x and CR LF the CR is dropped uncounted
// and the LF becomes character 1023, so one line results. In the last case "a", the NUL and 1021 q
// fill the first piece although only "a" shows, which leaves 479 q and the line feed for the
// second.
TEST_F(DataFileTest, ReadLineAppliesTextModeRulesAndCutsPieces) {
  const std::string x1023(1023, 'x');
  const std::vector<LineCase> cases = {
      {"empty file", "", {}},
      {"lines keep their line feed", "a\nb\n", {"a\n", "b\n"}},
      {"last line without line feed", "a\nb", {"a\n", "b"}},
      {"empty line", "\n\n", {"\n", "\n"}},
      {"CR LF reads as LF", "a\r\nb\r\n", {"a\n", "b\n"}},
      {"CR not before LF stays", "a\rb\n\r", {"a\rb\n", "\r"}},
      {"only the CR right before LF goes", "a\r\r\n", {"a\r\n"}},
      {"final 0x1A after a line feed is no text", "a\n\x1a", {"a\n"}},
      {"final 0x1A ends an open line", "a\x1a", {"a"}},
      {"file of one 0x1A is empty", "\x1a", {}},
      {"0x1A elsewhere is a byte", "a\x1a\nb", {"a\x1a\n", "b"}},
      {"0x1A before the final one stays", "\x1a\x1a", {"\x1a"}},
      {"2000 characters arrive as 1023 and 977", std::string(2000, 'x') + "\n",
       {x1023, std::string(977, 'x') + "\n"}},
      {"exactly 1023 characters leave the line feed alone", x1023 + "\n", {x1023, "\n"}},
      {"CR LF counts as one character in a piece", std::string(1022, 'x') + "\r\n",
       {std::string(1022, 'x') + "\n"}},
      {"CR LF just behind a full piece", x1023 + "\r\nz", {x1023, "\n", "z"}},
      {"NUL at the start of a line gives a dot", bytes({kNul, "abc\ndef\n"}), {".", "def\n"}},
      {"NUL in the middle ends the visible text", bytes({"ab", kNul, "cd\nx"}), {"ab", "x"}},
      {"NUL starting the second piece", bytes({x1023, kNul, "yz\n"}), {x1023, "."}},
      {"NUL bytes still count towards the piece", bytes({"a", kNul, std::string(1500, 'q'), "\n"}),
       {"a", std::string(1500 - 1021, 'q') + "\n"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(linesOf(c.fileBytes), c.expected) << c.label;
}

// The reader's rules applied one byte at a time to the whole file, with no read buffer and no
// skipping of plain text: a final 0x1A goes, a CR directly before a LF goes, the text is cut after
// each LF and after every 1023 characters, a NUL ends what a line shows, and an empty line is ".".
Lines referenceLines(std::string text) {
  // Only one mark goes: of two at the end, the first stays as an ordinary byte.
  if (!text.empty() && text.back() == '\x1a') text.pop_back();
  std::string translated;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test looks at the original text, so in CR CR LF the first CR sees another CR and stays,
    // and the result is CR LF.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    translated += text[i];
  }
  Lines lines;
  std::string piece;
  for (char c : translated) {
    piece += c;
    // Cutting runs on the translated text, so a CR LF counts as one character. After 1023
    // characters the piece closes even if a line feed comes next, and that line feed then forms a
    // line of its own.
    if (c == '\n' || piece.size() == kLineBufferSize - 1) {
      lines.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) lines.push_back(piece);
  for (std::string& line : lines) {
    // Without a NUL, find returns npos, the largest value, and the size stays. This comes after
    // the cutting because hidden bytes still count towards a piece.
    line.resize(std::min(line.size(), line.find('\0')));
    if (line.empty()) line = ".";
  }
  return lines;
}

TEST_F(DataFileTest, ReadLineMatchesTheByteByByteRulesOnGeneratedFiles) {
  // Mostly plain text, so that whole words of it are skipped, with every byte that the rules
  // treat apart, other control bytes (tab, 0x1F) and bytes above 0x7F at any place in a word.
  const std::string alphabet = bytes({"aaaaaaaaaaaaaaaaZ0 ~", "\n\n\r\x1a\t\x1f\x7f\x80\xff", kNul});
  // A fixed seed, and a generator whose sequence the standard defines, make a failing round
  // repeatable from its number.
  std::mt19937 random(20261216);
  for (int round = 0; round < 150; ++round) {
    std::string fileBytes;
    // The first 100 rounds stay below 200 bytes, so the end of the file is met often; the later
    // ones reach up to 4999, enough to fill several pieces.
    const std::size_t length = round < 100 ? random() % 200 : random() % 5000;
    const bool longLines = round % 3 == 0;  // fewer line feeds: pieces of 1023 characters
    for (std::size_t i = 0; i < length; ++i) {
      char c = alphabet[random() % alphabet.size()];
      // Without line feeds only the length limit cuts the text, which the short rounds never
      // reach.
      if (longLines && c == '\n') c = 'b';
      fileBytes += c;
    }
    EXPECT_EQ(linesOf(fileBytes), referenceLines(fileBytes)) << "round " << round;
  }
}

TEST_F(DataFileTest, ReadLineMatchesTheByteByByteRulesOnLongFilesOfBothLineEnds) {
  // Several read buffers of lines of any length up to past a piece, ended by LF or CR LF and now
  // and then holding a byte that the rules treat apart, so that lines of both ends are delivered
  // where they lie and the general way takes over and hands back at every place in a buffer.
  // Rounds 4 and 5 begin every line with a NUL or a 0x1A, so that no line is plain text.
  std::mt19937 random(19980430);
  for (int round = 0; round < 6; ++round) {
    std::string fileBytes;
    // At least 393216 bytes, so the buffer is refilled with lines lying across its end at varying
    // places.
    while (fileBytes.size() < 3 * kReadBufferSize) {
      // In round 4 the leading NUL makes a line show as ".", yet its hidden bytes still count: a
      // line longer than a piece shows text again in its second piece.
      if (round >= 4) fileBytes += round == 4 ? '\0' : '\x1a';
      // About one line in eight gets 1015 to 1030 characters, on both sides of the limit of 1023;
      // the others have at most 119.
      const std::size_t length = random() % 8 == 0 ? 1015 + random() % 16 : random() % 120;
      for (std::size_t i = 0; i < length; ++i) {
        // Each of the three bytes comes up about once in 3000 characters, rare enough that most
        // lines hold none and can be delivered straight from the buffer.
        const unsigned pick = static_cast<unsigned>(random() % 3000);
        fileBytes += pick == 0 ? '\r' : pick == 1 ? '\x1a' : pick == 2 ? '\0' : static_cast<char>('a' + pick % 26);
      }
      // Even rounds use CR LF throughout; odd rounds mix it into about a third of the lines.
      fileBytes += round % 2 == 0 || random() % 3 == 0 ? "\r\n" : "\n";
    }
    // A CR as the very last byte has no LF behind it and must be delivered as a line.
    if (round == 3) fileBytes += "\r";
    EXPECT_EQ(linesOf(fileBytes), referenceLines(fileBytes)) << "round " << round;
  }
}

TEST_F(DataFileTest, ReadLineAtTheEndLeavesTheLineAsItWas) {
  writeFile("case.log", "only\n");
  std::optional<DataFile> file = openDataFile("case", "Host logfile", ".log");
  ASSERT_TRUE(file);
  std::string line;
  ASSERT_TRUE(readLine(*file, line));
  EXPECT_FALSE(readLine(*file, line));
  EXPECT_EQ(line, "only\n");
  // The end must hold: once a read has found it, further calls return false again.
  EXPECT_FALSE(readLine(*file, line));
}

// Filler lines that end `length` bytes into the file; returns them for the expectation.
Lines fillerLines(std::size_t length, std::string& fileBytes) {
  // Each line takes up to 100 bytes with its line feed, so the sizes add up to exactly the length
  // asked for. For 131069 bytes that is 1310 lines of 100 and one of 69.
  Lines lines;
  while (length > 0) {
    std::size_t size = std::min<std::size_t>(length, 100);
    lines.push_back(std::string(size - 1, 'f') + "\n");
    fileBytes += lines.back();
    length -= size;
  }
  return lines;
}

TEST_F(DataFileTest, ReadLineHandlesSpecialBytesAtTheReadBufferBoundary) {
  // The byte at index kReadBufferSize - 1 is the last one of the first read.
  struct BoundaryCase {
    const char* label;
    std::string tail;  // its first byte sits at index kReadBufferSize - 1
    Lines expectedTail;
  };
  const std::vector<BoundaryCase> cases = {
      {"CR LF split by the refill", "yy\r\nz\n", {"yy\n", "z\n"}},
      {"CR as the file's last byte", "yy\r", {"yy\r"}},
      {"CR followed by another byte after the refill", "yy\rz\n", {"yy\rz\n"}},
      {"0x1A followed by more text", "yy\x1az\n", {"yy\x1az\n"}},
      {"0x1A as the file's last byte", "yy\x1a", {"yy"}},
  };
  for (const BoundaryCase& c : cases) {
    std::string fileBytes;
    // The filler ends three bytes before the end of the buffer. The "yy" of each tail takes
    // indexes 131069 and 131070, which puts the CR or 0x1A at 131071. The reader cannot judge that
    // byte without the next one, so it has to refill in the middle of a line.
    Lines expected = fillerLines(kReadBufferSize - 3, fileBytes);
    fileBytes += c.tail;
    expected.insert(expected.end(), c.expectedTail.begin(), c.expectedTail.end());
    EXPECT_EQ(linesOf(fileBytes), expected) << c.label;
  }
}

TEST_F(DataFileTest, ReadLineJoinsAPieceAcrossTheReadBufferBoundary) {
  std::string fileBytes;
  // 500 characters of the long line fit in the first read. The first piece needs 523 more from the
  // next one, and the second holds the remaining 477 with the line feed, the CR dropped.
  Lines expected = fillerLines(kReadBufferSize - 500, fileBytes);
  std::string longLine(1500, 'L');
  fileBytes += longLine + "\r\n";
  expected.push_back(longLine.substr(0, 1023));
  expected.push_back(longLine.substr(1023) + "\n");
  EXPECT_EQ(linesOf(fileBytes), expected);
}

TEST_F(DataFileTest, OpenDataFilePassesOverADirectory) {
  fs::create_directory("../folder.log");
  writeFile("folder.log", "cwd\n");
  // The directory in the parent must not end the lookup; the file in cwd is still reached.
  EXPECT_EQ(readAll("folder"), Lines{"cwd\n"});

  fs::remove("folder.log");
  fs::create_directory("folder.log");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(openDataFile("folder", "Host logfile", ".log").has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nError: Host logfile <..\\folder.log> or <folder.log> not found.\n");
}

TEST_F(DataFileTest, OpenDataFilePrefersTheParentDirectory) {
  writeFile("../host.log", "parent\n");
  writeFile("host.log", "cwd\n");
  EXPECT_EQ(readAll("host"), Lines{"parent\n"});
  // Removing the parent's file shows that the copy in cwd was there all along and serves only as
  // the second choice.
  fs::remove("../host.log");
  EXPECT_EQ(readAll("host"), Lines{"cwd\n"});
}

// The extension counts as present anywhere in the lowered name. "Dial.Logger" contains ".log" and
// stays as it is, whereas "catalog" has the letters without the dot and becomes "catalog.log".
TEST_F(DataFileTest, OpenDataFileLowersTheNameAndAppendsTheExtensionOnlyWhenAbsent) {
  struct NameCase {
    const char* name;
    const char* extension;
    const char* fileOnDisk;
  };
  const std::vector<NameCase> cases = {
      {"DEFAULT", ".log", "default.log"},
      {"Dial.Logger", ".LOG", "dial.logger"},
      {"archive.log.old", ".log", "archive.log.old"},
      {"catalog", ".log", "catalog.log"},
      {"Telmony.CFG", ".cfg", "telmony.cfg"},
      {"plain", ".Cfg", "plain.cfg"},
  };
  for (const NameCase& c : cases) {
    // Each file contains its own name, so opening a file left by an earlier case would show in the
    // line read.
    writeFile(c.fileOnDisk, std::string(c.fileOnDisk) + "\n");
    std::optional<DataFile> file = openDataFile(c.name, "Host logfile", c.extension);
    ASSERT_TRUE(file) << c.name;
    std::string line;
    ASSERT_TRUE(readLine(*file, line)) << c.name;
    EXPECT_EQ(line, std::string(c.fileOnDisk) + "\n") << c.name;
  }
}

// Depends on a case-sensitive file system; on another kind the capitalised files would be found.
TEST_F(DataFileTest, OpenDataFileNamesBothPlacesWhenNeitherHoldsTheFile) {
  // A stored name with capitals is not the lowered name that is looked for.
  writeFile("Telmony.CFG", "[default]\n");
  writeFile("../Dial.Logger", "x\n");
  struct MissingCase {
    const char* name;
    const char* label;
    const char* extension;
    const char* message;
  };
  const std::vector<MissingCase> cases = {
      {"Telmony.CFG", "Configuration file", ".cfg",
       "\nError: Configuration file <..\\telmony.cfg> or <telmony.cfg> not found.\n"},
      {"Dial.Logger", "Host logfile", ".log", "\nError: Host logfile <..\\dial.logger> or <dial.logger> not found.\n"},
      {"default", "Host logfile", ".log", "\nError: Host logfile <..\\default.log> or <default.log> not found.\n"},
  };
  for (const MissingCase& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(openDataFile(c.name, c.label, c.extension)) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

TEST_F(DataFileTest, OpenDataFileTakesNamesLongerThanAnyFixedBuffer) {
  std::string directory;
  // Gives a path of 470 characters. The component names are in lower case because openDataFile
  // lowers the directories along with the file name.
  for (int i = 0; i < 40; ++i) directory += "component" + std::to_string(i) + "/";
  fs::create_directories(directory);
  writeFile(directory + "host.log", "deep\n");
  // Guards the premise, so that a change to the loop cannot quietly turn this into a test of short
  // names.
  ASSERT_GT(directory.size(), 300u);
  EXPECT_EQ(readAll(directory + "HOST"), Lines{"deep\n"});

  testing::internal::CaptureStderr();
  EXPECT_FALSE(openDataFile(directory + "missing", "Host logfile", ".log"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nError: Host logfile <..\\" + directory + "missing.log> or <" + directory + "missing.log> not found.\n");
}

// After an optional line feed exactly one more character goes, whether or not it is the bracket.
// "[default] x" with its line feed loses that and the x, which leaves "default] " with the bracket
// and the blank.
TEST(SectionName, IsTheLoweredTextBetweenBracketAndLastCharacter) {
  struct NameCase {
    std::string header;
    std::string name;
  };
  const std::vector<NameCase> cases = {
      {"[Default]\n", "default"},  {"[default]", "default"},   {"[default] x\n", "default] "},
      {"[default]x", "default]"},  {"[MY-Host_2]\n", "my-host_2"}, {"[]\n", ""},
      {"[\n", ""},                 {"[", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(sectionNameOf(c.header), c.name) << c.header;
}

TEST_F(DataFileTest, LoadConfigFileKeepsEveryDeliveredLine) {
  const ConfigFile lf = loadConfig("[a]\nu 1 DM\n\n[b]");
  EXPECT_EQ(lf.lines, (Lines{"[a]\n", "u 1 DM\n", "\n", "[b]"}));
  // The CRs and the final 0x1A must leave no trace, or headers and entries would differ between
  // the two kinds of file.
  const ConfigFile crlf = loadConfig("[a]\r\nu 1 DM\r\n\r\n[b]\x1a");
  EXPECT_EQ(crlf.lines, lf.lines);
}

// The expected number is the index of the header line plus one. For a header on the last of three
// lines it is 3, equal to the number of lines, so a caller must compare it with the size before
// using it as an index.
TEST_F(DataFileTest, FindHostSectionStartsAfterTheFirstMatchingHeader) {
  struct SectionCase {
    const char* label;
    std::string config;
    const char* host;
    std::size_t start;
  };
  const std::vector<SectionCase> cases = {
      {"plain header", "; intro\n[default]\nu 1 DM\n", "default", 2},
      {"first of two equal headers", "[default]\nu 1 DM\n[default]\nu 2 DM\n", "default", 1},
      {"header with text behind the bracket", "[other]\n[default] x\nu 1 DM\n[default]\n", "default", 2},
      {"a leading blank is no header", " [default]\nu 1 DM\n[default]\n", "default", 3},
      {"header as last line without line feed", "[other]\nu 1 DM\n[default]", "default", 3},
      {"cases differ", "[DeFault]\nu 1 DM\n", "DEFAULT", 1},
      {"longer name is another host", "[default2]\n[default]\n", "default", 2},
  };
  for (const SectionCase& c : cases) {
    const ConfigFile config = loadConfig(c.config);
    EXPECT_EQ(findHostSection(config, c.host), std::optional<std::size_t>(c.start)) << c.label;
  }
}

TEST_F(DataFileTest, FindHostSectionReportsAMissingSection) {
  const ConfigFile config = loadConfig("[default] x\n[default2]\n[defaul]\n");
  testing::internal::CaptureStderr();
  // The host gives the header "[default] ]". Its index key is "default", so the first line is a
  // candidate, but the comparison fails where the line has x and the header has "]".
  EXPECT_FALSE(findHostSection(config, "default] "));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\nError: No section [default] ] found in configuration file (Telmony.CFG).\n");
}

// The first line that, lowered, begins with "[" + host + "]": the definition the index must keep.
std::optional<std::size_t> scanForSection(const Lines& lines, const std::string& host) {
  const std::string header = "[" + lowered(host) + "]";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first match wins, and the result is the line after it, as in findHostSection.
    if (lowered(lines[i]).starts_with(header)) return i + 1;
  }
  return std::nullopt;
}

// Many of these headers share the key "a", so the full comparison has to pick the right one. Host
// "a]b" looks for "[a]b]", passes over the first three lines and matches the fourth, giving 4. The
// line "[b" has no closing bracket and is not indexed, and host "b" must find nothing either way.
TEST_F(DataFileTest, FindHostSectionGivesTheScanResultForHostsWithBrackets) {
  const ConfigFile config = loadConfig(
      "[a] x]\n[a]\n[a]]\n[a]b]\n[A] X\n[a] x]]\n[b\n[]\n[]]\n[a]b]c\n[c]]] d\n[]x]\n");
  const Lines hosts = {"a",  "a]",  "a] x", "a] x]", "a] x]]", "a]b",  "a]b]", "a]b]c", "a] ", "A] X",
                       "",   "]",   "]x",   "b",     "c",      "c]]",  "c]] ", "c]]] d", "d",  "]]"};
  for (const std::string& host : hosts) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(findHostSection(config, host), scanForSection(config.lines, host)) << "host '" << host << "'";
    // The text is dropped, but the call is needed: it ends the capture, and Google Test allows
    // only one at a time, so the next round could not start its own.
    testing::internal::GetCapturedStderr();
  }
}

}  // namespace
}  // namespace telmony
