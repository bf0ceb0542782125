// Scene file words: classification, quoting, lengths, line numbers, malformed words, and
// which files are read at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include "ase/scene_loader.h"
#include "tests/ase/recording_builder.h"
#include "tests/ase/token_dump.h"

namespace {

struct WordCase {
  std::string input;
  std::vector<TokenDump> expected;
};

class WordClassification : public testing::TestWithParam<WordCase> {};

TEST_P(WordClassification, GivesTheTokens) {
  int32_t status = -99;
  EXPECT_EQ(dumpTokens(GetParam().input, &status), GetParam().expected);
  EXPECT_EQ(status, kTokenizeOk);
}

const int32_t kMax = std::numeric_limits<int32_t>::max();
const int32_t kMin = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Words, WordClassification,
    testing::Values(
        WordCase{"*MESH_VERTEX", {keywordToken(1, 35)}}, WordCase{"*mesh_vertex", {keywordToken(1, 58)}},
        WordCase{"*MESH_VERTEXX *NOT_IN_TABLE *", {keywordToken(1, 58), keywordToken(1, 58), keywordToken(1, 58)}},
        WordCase{"*SCENE *CONTROL_BEZIER_POS_KEY *TIMEVALUE",
                 {keywordToken(1, 2), keywordToken(1, 55), keywordToken(1, 57)}},
        WordCase{"{ } {abc }x", {keywordToken(1, 0), keywordToken(1, 1), keywordToken(1, 0), keywordToken(1, 1)}},
        // clang-format off
        WordCase{"-12 -0.5 0: 7,8 1.5:", {intToken(1, -12), floatToken(1, -0.5f), intToken(1, 0), intToken(1, 7), floatToken(1, 1.5f)}},
        WordCase{".5 A: Target target Blinn", {stringToken(1, ".5"), stringToken(1, "A:"), identifierToken(1, 5), stringToken(1, "target"), stringToken(1, "Blinn")}},
        // clang-format on
        WordCase{"Phong Circle", {identifierToken(1, 0), identifierToken(1, 8)}},
        WordCase{"\"Map #1\" \"\"", {stringToken(1, "Map #1"), stringToken(1, "")}},
        WordCase{"\"abc\"def", {stringToken(1, "abc"), stringToken(1, "def")}},
        WordCase{"ab\"c{d", {stringToken(1, "ab\"c{d")}},
        WordCase{"\"two\nlines\" next", {stringToken(1, "two\nlines"), stringToken(2, "next")}},
        WordCase{"a\nb\n\n\tc", {stringToken(1, "a"), stringToken(2, "b"), stringToken(4, "c")}},
        WordCase{"a\r\nb\r\n\r\nc", {stringToken(1, "a"), stringToken(2, "b"), stringToken(4, "c")}},
        // A carriage return is dropped once: the one after it is an ordinary character.
        WordCase{"a\r\r\nb", {stringToken(1, "a\r"), stringToken(2, "b")}},
        // A NUL separates words like a blank; inside a quoted word it ends the text.
        WordCase{std::string("\0abc", 4), {stringToken(1, "abc")}},
        WordCase{std::string("ab\0cd", 5), {stringToken(1, "ab"), stringToken(1, "cd")}},
        WordCase{std::string("\"a\0b\" c", 7), {stringToken(1, "a"), stringToken(1, "c")}},
        // 32-bit ints saturate.
        WordCase{"2147483647 2147483648 99999999999 -2147483648 -2147483649 -99999999999",
                 {intToken(1, kMax), intToken(1, kMax), intToken(1, kMax), intToken(1, kMin), intToken(1, kMin),
                  intToken(1, kMin)}},
        // What the C library's %f reads beyond plain decimals.
        // clang-format off
        WordCase{"1.5e3 1e5.0 0x1.8 -.5 5. 1.5e", {floatToken(1, 1500.0f), floatToken(1, 100000.0f), floatToken(1, 1.5f), floatToken(1, -0.5f), floatToken(1, 5.0f), floatToken(1, 1.5f)}},
        // clang-format on
        // Face numbers; a "." anywhere makes a Float of the prefix the C library reads.
        WordCase{"1,2.5 12:3.5", {floatToken(1, 1.0f), floatToken(1, 12.0f)}},
        WordCase{"12: -3: 4:: 5:x 6:\n",
                 {intToken(1, 12), intToken(1, -3), intToken(1, 4), intToken(1, 5), intToken(1, 6)}},
        WordCase{"123456789 1234567890 -0.9848 0.000001 123456789012345.",
                 {intToken(1, 123456789), intToken(1, 1234567890), floatToken(1, -0.9848f), floatToken(1, 0.000001f),
                  floatToken(1, 123456789012345.0f)}},
        WordCase{"", {}}, WordCase{" \t\n\n ", {}}));

TEST(WordClassification, OverflowingFloatsAreInfinite) {
  const auto tokens = dumpTokens("1e99.0 -1e99.0 -inf.");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].real, std::numeric_limits<float>::infinity());
  EXPECT_EQ(tokens[1].real, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(tokens[2].real, -std::numeric_limits<float>::infinity());
}

TEST(WordLengths, QuotedWordsHoldUpTo999Characters) {
  const std::string content(999, 'q');
  EXPECT_EQ(dumpTokens("\"" + content + "\" x"), (std::vector{stringToken(1, content), stringToken(1, "x")}));

  int32_t status = 0;
  std::string log;
  EXPECT_TRUE(dumpTokens("x\n\"" + std::string(1000, 'q') + "\"", &status, &log).empty());
  EXPECT_EQ(status, kTokenizeMalformed);
  EXPECT_EQ(log, "Unterminated string constant at line 2\n");
}

TEST(WordLengths, BareWordsAreCutAfter1000Characters) {
  const std::string word(1000, 'w');
  EXPECT_EQ(dumpTokens(word), std::vector{stringToken(1, word)});
  EXPECT_EQ(dumpTokens(word + "\nx"), (std::vector{stringToken(1, word), stringToken(2, "x")}));
  // 1003 characters: 1000, the 1001st dropped, then 2.
  EXPECT_EQ(dumpTokens(word + "Dab"), (std::vector{stringToken(1, word), stringToken(1, "ab")}));
}

TEST(LineEnds, CrLfGivesTheSameTokensAsLf) {
  const std::string lf =
      "*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*NODE_NAME \"a\nb\"\n}\n*MESH_VERTEX 3 1.5 -2.0 0.25\n\n*X\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const auto expected = dumpTokens(lf);
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(expected.back().line, 8);
  EXPECT_EQ(dumpTokens(crlf), expected);
}

struct MalformedCase {
  std::string input;
  std::string line;
};

class MalformedWord : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedWord, StopsTokenizingWithItsLine) {
  int32_t status = 0;
  std::string log;
  EXPECT_TRUE(dumpTokens(GetParam().input, &status, &log).empty());
  EXPECT_EQ(status, kTokenizeMalformed);
  EXPECT_EQ(log, GetParam().line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Words, MalformedWord,
    testing::Values(MalformedCase{"*SCENE_FIRSTFRAME 0\n-", " Line 2: can't parse int value '-'"},
                    MalformedCase{"\n\n-x", " Line 3: can't parse int value '-x'"},
                    MalformedCase{"--5", " Line 1: can't parse int value '--5'"},
                    MalformedCase{"1.0 -.x", " Line 1: can't parse float value '-.x'"},
                    MalformedCase{"a\n\"never closed\nb", "Unterminated string constant at line 2"},
                    MalformedCase{"\"", "Unterminated string constant at line 1"},
                    // A digit first, yet the C library reads no float: a hex prefix without digits.
                    MalformedCase{"*X 1.5\n0x?.8", " Line 2: can't parse float value '0x?.8'"},
                    MalformedCase{"-0X. -0xz.1", " Line 1: can't parse float value '-0xz.1'"},
                    // Where the check finds word starts without reading every word.
                    MalformedCase{"a\"b\n-x", " Line 2: can't parse int value '-x'"},
                    MalformedCase{"\"-a\"-x", " Line 1: can't parse int value '-x'"},
                    MalformedCase{std::string(1000, 'w') + "\"-x", " Line 1: can't parse int value '-x'"},
                    MalformedCase{std::string(2002, 'w') + "-0xz.1", " Line 1: can't parse float value '-0xz.1'"}));

// Bytes that could begin a malformed word but do not begin a word at all.
TEST(MalformedWord, SuspectBytesInsideWordsAreNoFault) {
  for (const std::string& text : {std::string("a-x b0x.1 1-"), std::string("\"-x 0x.\" \"a\"b-x"),
                                  std::string(1000, 'w') + "-x", std::string(1000, 'w') + "0xz.1"}) {
    int32_t status = -2;
    dumpTokens(text, &status);
    EXPECT_EQ(status, kTokenizeOk) << text;
  }
}

// The float reader against the C library on random plain decimals, Ints among them.
TEST(NumberWords, MatchTheCLibrary) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> length(0, 9);
  for (int i = 0; i < 200000; ++i) {
    std::string word = (i & 1) ? "-" : "";
    const int whole = length(rng);
    const int fraction = length(rng);
    for (int d = 0; d < whole; ++d) word += char('0' + digit(rng));
    if (i % 5 != 0) word += '.';  // every fifth an Int
    for (int d = 0; d < fraction; ++d) word += char('0' + digit(rng));
    if (word.empty() || word == "-" || word == "." || word == "-.") word += '0';
    if (word[0] == '.') word = "0" + word;  // a number word begins with a digit or a minus
    word += (i % 3 == 0) ? ":" : "";
    if (i % 8 == 0) {  // within a text the word's end is found while its digits are read
      ASSERT_EQ(dumpTokens(word + "\t98765432").front(), dumpTokens(word).front()) << word;
    }
    Token token{};
    ASSERT_TRUE(readNumber(word.data(), word.size(), token)) << word;
    if (token.kind == Float) {
      float reference = 0.0f;
      ASSERT_EQ(std::sscanf(word.c_str(), "%f", &reference), 1) << word;
      ASSERT_EQ(std::signbit(token.value.real), std::signbit(reference)) << word;
      ASSERT_EQ(token.value.real, reference) << word;
    } else {
      ASSERT_EQ(token.kind, Int) << word;
      long long reference = 0;
      ASSERT_EQ(std::sscanf(word.c_str(), "%lld", &reference), 1) << word;
      ASSERT_EQ(token.value.integer, std::clamp<long long>(reference, kMin, kMax)) << word;
    }
  }
}

// Words whose double quotient lands on a float midpoint though the word is not one (a
// plain rounding of the double would go the wrong way), and true midpoints.
TEST(NumberWords, FloatMidpointsRoundAsTheCLibrary) {
  for (const char* word :
       {"1.18698388338089", "-3.05648672580719", "6.21839451789856", "5.55999493598938", "16777217.0", "-16777219.0"}) {
    Token token{};
    float reference = 0.0f;
    ASSERT_TRUE(readNumber(word, std::strlen(word), token));
    ASSERT_EQ(std::sscanf(word, "%f", &reference), 1);
    EXPECT_EQ(token.value.real, reference) << word;
  }
}

TEST(KeywordLookup, EveryRowByItsWholeText) {
  for (int32_t row = 2; row < kUnknownKeywordRow; ++row) {
    const std::string text = keywordTable[row].text;
    EXPECT_EQ(keywordRow(findKeyword(text.data(), text.size())), row) << text;
    for (const std::string& nearMiss : {text.substr(0, text.size() - 1) + "x", text + "_"}) {
      if (nearMiss == "*MESH_") continue;
      const KeywordEntry* found = findKeyword(nearMiss.data(), nearMiss.size());
      EXPECT_TRUE(found == &keywordTable[kUnknownKeywordRow] || found->text == nearMiss) << nearMiss;
    }
  }
}

// Passing words up to the next keyword never stops on a quoted word, whatever it holds.
TEST(KeywordSearch, PassesQuotedWordsAndValues) {
  const std::string text = "1 \"*SCENE\" \"{\" x*y *MESH_FACE\n\"}\" } 2.5 {a";
  SceneLog log(SceneLog::Sink::Memory);
  TokenStream stream;
  ASSERT_EQ(tokenizeBuffer(text.data(), text.size(), stream, log), kTokenizeOk);
  std::vector<TokenDump> found;
  for (Token token{}; stream.nextKeyword(token);)
    found.push_back(keywordToken(token.line, keywordRow(token.value.keyword)));
  EXPECT_EQ(found, (std::vector{keywordToken(1, 37), keywordToken(2, kCloseBraceRow), keywordToken(2, kOpenBraceRow)}));
}

// Files: read whole into memory, regular files only, within the size limit; every
// refusal said on standard error with the file's name.
class FileReading : public testing::Test {
 protected:
  std::string path(const std::string& name) const {
    return testing::TempDir() + "/zot_tokenizer_" + std::to_string(getpid()) + "_" + name;
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = path(name);
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  // Loads the named file as the show does: status, log and the standard-error lines.
  struct Loaded {
    int32_t result;
    int32_t loadError;
    std::string log;
    std::string problems;
    size_t calls;
  };
  static Loaded load(const std::string& file) {
    RecordingBuilder builder;
    SceneLog log(SceneLog::Sink::Memory);
    SceneLoader loader(builder, log);
    const int32_t result = loader.loadSceneFile(file.c_str());
    return Loaded{result, loader.loadError, log.text(), log.problems(), builder.calls.size()};
  }
};

TEST_F(FileReading, GivesTheTokensOfItsBytes) {
  const std::string bytes = "*SCENE {\r\n\t*SCENE_FIRSTFRAME 0\r\n\"a\nb\" -0.5 x\n}";
  const std::string file = write("tokens.ase", bytes);
  SceneLog log(SceneLog::Sink::Memory);
  TokenStream stream;
  ASSERT_EQ(tokenizeFile(file.c_str(), stream, log), kTokenizeOk);
  std::vector<TokenDump> fromFile;
  for (Token token{}; stream.next(token);) {
    TokenDump dump{token.line, token.kind, -1, 0, 0.0f, ""};
    if (token.kind == Keyword) dump.row = keywordRow(token.value.keyword);
    if (token.kind == Int) dump.integer = token.value.integer;
    if (token.kind == Float) dump.real = token.value.real;
    if (token.kind == String) dump.text = token.value.text;
    fromFile.push_back(dump);
  }
  EXPECT_EQ(fromFile, dumpTokens(bytes));
  EXPECT_EQ(fromFile.size(), 8u);
  std::remove(file.c_str());
}

// A large file gives what the same text in memory gives: faults and carriage returns far
// into it, words across the 256 KiB mark.
TEST_F(FileReading, LargeFileGivesWhatTheWholeTextGives) {
  constexpr size_t kSeam = size_t{1} << 18;
  std::string filler;
  while (filler.size() < kSeam - 1) filler += "1.5 ";
  filler.resize(kSeam - 1, ' ');
  const std::string tail(300000, ' ');
  for (const std::string& seamText :
       {std::string("-x"), std::string("-\r5 ok"), std::string("\"open") + tail, std::string(2002, 'w') + "-x",
        std::string(2001, 'w') + " \"" + std::string(500, 'q') + "\" \"q", std::string("5\r\n") + tail + "-0xz.1"}) {
    const std::string bytes = filler + seamText + tail;
    const std::string file = write("seam.ase", bytes);
    SceneLog fileLog(SceneLog::Sink::Memory);
    SceneLog textLog(SceneLog::Sink::Memory);
    TokenStream fromFile;
    TokenStream fromText;
    EXPECT_EQ(tokenizeFile(file.c_str(), fromFile, fileLog),
              tokenizeBuffer(bytes.data(), bytes.size(), fromText, textLog));
    EXPECT_EQ(fileLog.text(), textLog.text()) << seamText.substr(0, 8);
    for (Token a{}, b{}; fromText.next(b);) {
      ASSERT_TRUE(fromFile.next(a));
      ASSERT_EQ(a.line, b.line);
      ASSERT_EQ(a.kind, b.kind);
    }
    std::remove(file.c_str());
  }
}

TEST_F(FileReading, MissingFileLogsErr1AndNamesItOnStandardError) {
  const Loaded run = load("/nonexistent/spiral.ase");
  EXPECT_EQ(run.result, kLoadDone);
  EXPECT_EQ(run.log, "Err=1!\n");
  EXPECT_EQ(run.problems, "/nonexistent/spiral.ase: cannot read the scene file: No such file or directory\n");
  EXPECT_EQ(run.calls, 0u);
}

// A folder, an endless device and a FIFO without a writer are refused before they are
// opened: reading them would fail, never end, or wait for ever.
TEST_F(FileReading, RefusesWhatIsNotARegularFile) {
  const std::string fifo = path("fifo.ase");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& file : {testing::TempDir(), std::string("/dev/zero"), fifo}) {
    const Loaded run = load(file);
    EXPECT_EQ(run.log, "Err=1!\n") << file;
    EXPECT_EQ(run.problems, file + ": cannot read the scene file: not a regular file\n");
  }
  std::remove(fifo.c_str());
}

// A sparse file one byte past the limit: refused from its size, nothing read.
TEST_F(FileReading, RefusesAFilePastTheSizeLimitUnread) {
  const std::string file = write("huge.ase", "");
  std::error_code error;
  std::filesystem::resize_file(file, kMaxSceneFileBytes + 1, error);
  if (error) GTEST_SKIP() << "no sparse file here: " << error.message();
  const Loaded run = load(file);
  std::remove(file.c_str());
  EXPECT_EQ(run.result, kLoadDone);
  EXPECT_EQ(run.log, "Err=2!\n");
  EXPECT_EQ(run.problems, file + ": 2147483647 bytes, more than a scene file may hold (2147483646)\n");
}

// The scene log keeps its own line; standard error adds the file and the line.
TEST_F(FileReading, MalformedFileNamesItsFileAndLineOnStandardError) {
  struct Case {
    std::string bytes;
    std::string log;
    std::string problem;
  };
  for (const Case& c :
       {Case{"*SCENE {\n*SCENE_FIRSTFRAME -x\n}", " Line 2: can't parse int value '-x'\n", ":2: not a number: '-x'\n"},
        Case{"\n\n*NODE_NAME \"open", "Unterminated string constant at line 3\n", ":3: unterminated quoted word\n"}}) {
    const std::string file = write("malformed.ase", c.bytes);
    const Loaded run = load(file);
    std::remove(file.c_str());
    EXPECT_EQ(run.result, kLoadMalformed);
    EXPECT_EQ(run.log, c.log);
    EXPECT_EQ(run.problems, file + c.problem);
    EXPECT_EQ(run.calls, 0u);
  }
}

}  // namespace
